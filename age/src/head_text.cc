#include "head_text.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base64.h"

namespace cleavix::age {
namespace {

constexpr std::string_view kVersionLine = "age-encryption.org/v1";
constexpr std::size_t kBodyColumns = 64;

// The header's lines, taken one at a time from the stream's start.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // The next line without its '\n'; nothing when the text ends first.
    std::optional<std::string_view> Next() {
        const std::size_t end = text_.find('\n', at_);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = text_.substr(at_, end - at_);
        at_ = end + 1;
        return line;
    }
    std::size_t at() const { return at_; }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

bool IsVisible(char c) {
    return c >= 0x21 && c <= 0x7e;
}

bool IsBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// "-> a b c": at least one argument, each of visible characters, one space
// before each.
std::optional<std::vector<std::string>> StanzaArguments(std::string_view line) {
    std::vector<std::string> args;
    std::size_t at = 2;  // past "->"
    while (at < line.size()) {
        if (line[at] != ' ') return std::nullopt;
        const std::size_t begin = at + 1;
        std::size_t end = begin;
        while (end < line.size() && line[end] != ' ') {
            if (!IsVisible(line[end])) return std::nullopt;
            ++end;
        }
        if (end == begin) return std::nullopt;
        args.emplace_back(line.substr(begin, end - begin));
        at = end;
    }
    if (args.empty()) return std::nullopt;
    return args;
}

}  // namespace

HeadTextStatus ParseHeadText(std::span<const std::uint8_t> stream, HeadText* out) {
    // Past kHeadReadSize the header is no passphrase header; looking no
    // further keeps a hostile header from costing more than that.
    const bool clipped = stream.size() > kHeadReadSize;
    const std::string_view text(reinterpret_cast<const char*>(stream.data()),
                                std::min(stream.size(), kHeadReadSize));
    const HeadTextStatus endedEarly = clipped || text.size() == kHeadReadSize
                                          ? HeadTextStatus::kMalformed
                                          : HeadTextStatus::kTruncated;
    LineReader lines(text);

    const std::optional<std::string_view> version = lines.Next();
    if (!version) {
        // Cut inside the version line, or not age at all.
        return kVersionLine.starts_with(text) ? endedEarly : HeadTextStatus::kMalformed;
    }
    if (*version != kVersionLine) return HeadTextStatus::kMalformed;

    HeadText parsed;
    for (;;) {
        const std::size_t lineStart = lines.at();
        const std::optional<std::string_view> line = lines.Next();
        if (!line) return endedEarly;
        if (line->starts_with("---")) {
            if (line->size() < 4 || (*line)[3] != ' ') return HeadTextStatus::kMalformed;
            const std::optional<std::vector<std::uint8_t>> mac = DecodeBase64(line->substr(4));
            if (!mac || mac->size() != parsed.mac.size()) return HeadTextStatus::kMalformed;
            std::copy(mac->begin(), mac->end(), parsed.mac.begin());
            parsed.macCovers = lineStart + 3;
            break;
        }
        if (!line->starts_with("->")) return HeadTextStatus::kMalformed;
        std::optional<std::vector<std::string>> args = StanzaArguments(*line);
        if (!args) return HeadTextStatus::kMalformed;
        // The body's lines are full (64 columns) but for the last, which is
        // shorter and may be empty.
        std::string body;
        for (;;) {
            const std::optional<std::string_view> bodyLine = lines.Next();
            if (!bodyLine) return endedEarly;
            if (bodyLine->size() > kBodyColumns ||
                !std::all_of(bodyLine->begin(), bodyLine->end(), IsBase64Character)) {
                return HeadTextStatus::kMalformed;
            }
            body.append(*bodyLine);
            if (bodyLine->size() < kBodyColumns) break;
        }
        std::optional<std::vector<std::uint8_t>> decoded = DecodeBase64(body);
        if (!decoded) return HeadTextStatus::kMalformed;
        parsed.stanzas.push_back(HeadStanza{std::move(*args), std::move(*decoded)});
    }
    if (parsed.stanzas.empty()) return HeadTextStatus::kMalformed;

    const std::size_t nonceAt = lines.at();
    if (stream.size() < nonceAt + kPayloadNonceSize) return HeadTextStatus::kTruncated;
    std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(nonceAt), kPayloadNonceSize,
                parsed.nonce.begin());
    parsed.size = nonceAt + kPayloadNonceSize;
    *out = std::move(parsed);
    return HeadTextStatus::kOk;
}

std::string HeadTextBeforeMac(const std::vector<HeadStanza>& stanzas) {
    std::string text(kVersionLine);
    text += '\n';
    for (const HeadStanza& stanza : stanzas) {
        text += "->";
        for (const std::string& arg : stanza.args) text += ' ' + arg;
        text += '\n';
        const std::string body = EncodeBase64(stanza.body);
        // A body that fills its last line whole is followed by an empty one.
        for (std::size_t at = 0;; at += kBodyColumns) {
            const std::string_view line = std::string_view(body).substr(at, kBodyColumns);
            text.append(line);
            text += '\n';
            if (line.size() < kBodyColumns) break;
        }
    }
    text += "---";
    return text;
}

}  // namespace cleavix::age
