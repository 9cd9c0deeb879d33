#include "engine/checksum_file.h"

#include <charconv>
#include <cstdint>

#include "engine/piece_names.h"
#include "engine/recovery.h"
#include "hex_text.h"

namespace cleavix {
namespace {

constexpr std::string_view kVersionLine = "# cleavix checksums ";
constexpr std::string_view kPiecesLine = "# pieces ";
constexpr std::string_view kPieceSizeLine = "# piece-size ";
constexpr std::string_view kJoinedSizeLine = "# joined-size ";
constexpr std::string_view kJoinedNameLine = "# joined-name ";
constexpr std::string_view kSourceTimeLine = "# source-time ";
constexpr std::string_view kAgePlainNameLine = "# age-plain-name ";
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::string_view kLimitsLine = "# argon2id13 ";
constexpr std::string_view kSaltLine = "# salt ";
constexpr std::string_view kCheckLine = "# password-check ";
constexpr std::string_view kRecoveryLine = "# recovery-files ";
constexpr std::size_t kHexDigits = 64;

// The characters sha256sum writes escaped; a name holding one is written
// with a leading backslash on its line.
bool NeedsEscape(std::string_view name) {
    return name.find_first_of("\\\n\r") != std::string_view::npos;
}

std::string Escaped(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

// The name that an escaped line spells, as sha256sum reads it; nothing
// for an escape it does not know or a backslash at the end.
std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

// A decimal count as the writer prints it: digits, no sign, no leading
// zero, small enough for any file size.
std::optional<std::int64_t> Count(std::string_view text) {
    if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Seconds as the writer prints them: a count, or a minus sign before a
// count above zero (a time before the epoch).
std::optional<std::int64_t> Seconds(std::string_view text) {
    if (text.empty() || text[0] != '-') return Count(text);
    const std::optional<std::int64_t> before = Count(text.substr(1));
    if (!before || *before == 0) return std::nullopt;
    return -*before;
}

// Takes the lines one at a time; each must end with a line feed.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool AtEnd() const { return pos_ == text_.size(); }
    std::string_view Rest() const { return text_.substr(pos_); }
    std::int64_t number() const { return number_; }
    // False when the text ends before a line feed.
    bool Next(std::string_view* line) {
        const std::size_t end = text_.find('\n', pos_);
        ++number_;
        if (end == std::string_view::npos) return false;
        *line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::int64_t number_ = 0;
};

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text), lines_(text) {}

    ChecksumParse Run() {
        if (static_cast<std::int64_t>(text_.size()) > kChecksumTextLimit) {
            Fail(ChecksumError::kTooLarge);
        } else if (ReadVersion() && ReadSizes() && ReadOwner() && ReadPassword() && ReadPieces()) {
            result_.line = 0;
        }
        return std::move(result_);
    }

  private:
    bool Fail(ChecksumError error) {
        result_.error = error;
        result_.line = lines_.number();
        return false;
    }

    // The next header line, which must start with `prefix`; its value.
    bool Header(std::string_view prefix, std::string_view* value) {
        std::string_view line;
        if (!lines_.Next(&line)) return Fail(ChecksumError::kTruncated);
        if (line.substr(0, prefix.size()) != prefix) return Fail(ChecksumError::kBadHeader);
        *value = line.substr(prefix.size());
        return true;
    }

    bool CountHeader(std::string_view prefix, std::int64_t* count) {
        std::string_view value;
        if (!Header(prefix, &value)) return false;
        const std::optional<std::int64_t> parsed = Count(value);
        if (!parsed) return Fail(ChecksumError::kBadHeader);
        *count = *parsed;
        return true;
    }

    bool ReadVersion() {
        std::string_view line;
        if (!lines_.Next(&line) || line.substr(0, kVersionLine.size()) != kVersionLine) {
            return Fail(ChecksumError::kNotChecksumFile);
        }
        const std::optional<std::int64_t> version = Count(line.substr(kVersionLine.size()));
        if (!version || *version < 1) return Fail(ChecksumError::kNotChecksumFile);
        if (*version > kChecksumFormatVersion) return Fail(ChecksumError::kUnsupportedVersion);
        version_ = *version;
        return true;
    }

    // Version 2 and later, right after the sizes: the joined file's name,
    // then the source's time unless the split read a pipe, then in version
    // 3 the deciphered name.
    bool ReadOwner() {
        if (!ReadJoinedName()) return false;
        if (lines_.Rest().substr(0, kSourceTimeLine.size()) == kSourceTimeLine && !ReadSourceTime())
            return false;
        if (version_ < kChecksumFormatVersion) return true;
        std::string_view value;
        if (!Header(kAgePlainNameLine, &value)) return false;
        std::optional<std::string> name = EscapedName(value);
        if (!name) return false;
        result_.record.agePlainName = std::move(*name);
        return true;
    }

    // A name as the writer escapes it, fit to name a file in the folder.
    std::optional<std::string> EscapedName(std::string_view value) {
        std::optional<std::string> name = Unescaped(value);
        // Escaped always, so its own form must be the one the writer makes.
        if (!name || Escaped(*name) != value) {
            Fail(ChecksumError::kBadHeader);
            return std::nullopt;
        }
        if (!IsAcceptableName(*name)) {
            Fail(ChecksumError::kBadName);
            return std::nullopt;
        }
        return name;
    }

    bool ReadJoinedName() {
        if (version_ == kChecksumFormatWithoutName) return true;
        std::string_view value;
        if (!Header(kJoinedNameLine, &value)) return false;
        std::optional<std::string> name = EscapedName(value);
        if (!name) return false;
        result_.record.joinedName = std::move(*name);
        return true;
    }

    bool ReadSourceTime() {
        std::string_view value;
        if (!Header(kSourceTimeLine, &value)) return false;
        const std::size_t space = value.find(' ');
        if (space == std::string_view::npos) return Fail(ChecksumError::kBadHeader);
        const std::optional<std::int64_t> seconds = Seconds(value.substr(0, space));
        const std::optional<std::int64_t> nanoseconds = Count(value.substr(space + 1));
        if (!seconds || !nanoseconds || *nanoseconds >= kNanosecondsPerSecond)
            return Fail(ChecksumError::kBadHeader);
        // Any time a 64-bit count of nanoseconds holds, and no other; a
        // time before the epoch is counted from the second after it, which
        // reaches the earliest one too.
        const bool before = *seconds < 0;
        std::int64_t time = 0;
        if (__builtin_mul_overflow(*seconds + (before ? 1 : 0), kNanosecondsPerSecond, &time) ||
            __builtin_add_overflow(time, *nanoseconds - (before ? kNanosecondsPerSecond : 0),
                                   &time)) {
            return Fail(ChecksumError::kBadHeader);
        }
        result_.record.sourceModifiedNs = time;
        return true;
    }

    bool ReadSizes() {
        ChecksumRecord& r = result_.record;
        if (!CountHeader(kPiecesLine, &pieces_) || !CountHeader(kPieceSizeLine, &r.pieceSize) ||
            !CountHeader(kJoinedSizeLine, &r.joinedSize)) {
            return false;
        }
        if (pieces_ != PieceLayout(r.pieceSize, r.joinedSize).count()) {
            return Fail(ChecksumError::kCountMismatch);
        }
        return true;
    }

    // Present in an encrypted set's file only; the three lines together.
    bool ReadPassword() {
        if (lines_.Rest().substr(0, kLimitsLine.size()) != kLimitsLine) return true;
        PasswordCheck check;
        std::string_view value;
        if (!Header(kLimitsLine, &value)) return false;
        const std::size_t space = value.find(' ');
        if (space == std::string_view::npos) return Fail(ChecksumError::kBadHeader);
        const std::optional<std::int64_t> ops = Count(value.substr(0, space));
        const std::optional<std::int64_t> mem = Count(value.substr(space + 1));
        if (!ops || !mem) return Fail(ChecksumError::kBadHeader);
        check.opsLimit = static_cast<std::uint64_t>(*ops);
        check.memLimit = static_cast<std::uint64_t>(*mem);
        if (!PasswordLimitsAccepted(check.opsLimit, check.memLimit)) {
            return Fail(ChecksumError::kBadPasswordLimits);
        }
        if (!Header(kSaltLine, &value)) return false;
        if (!BytesFromHex(value, check.salt.data(), check.salt.size())) {
            return Fail(ChecksumError::kBadHeader);
        }
        if (!Header(kCheckLine, &value)) return false;
        if (!BytesFromHex(value, check.check.data(), check.check.size())) {
            return Fail(ChecksumError::kBadHeader);
        }
        result_.record.password = check;
        return true;
    }

    bool ReadPieces() {
        // Each line is checked before the next is taken, so a count that
        // the text does not back never decides how much is kept.
        for (std::int64_t n = 0; n < pieces_; ++n) {
            std::string_view line;
            if (!lines_.Next(&line)) return Fail(ChecksumError::kTruncated);
            if (!ReadPiece(line, &result_.record.pieces)) return false;
        }
        if (!ReadRecoveryFiles()) return false;
        if (!lines_.AtEnd()) {
            Fail(ChecksumError::kCountMismatch);
            ++result_.line;  // the first line past the count
            return false;
        }
        return true;
    }

    // Present when the split left recovery volumes: their count, then a
    // line for each as for a piece.
    bool ReadRecoveryFiles() {
        if (lines_.Rest().substr(0, kRecoveryLine.size()) != kRecoveryLine) return true;
        std::int64_t count = 0;
        if (!CountHeader(kRecoveryLine, &count)) return false;
        if (count == 0) return Fail(ChecksumError::kBadHeader);
        for (std::int64_t n = 0; n < count; ++n) {
            std::string_view line;
            if (!lines_.Next(&line)) return Fail(ChecksumError::kTruncated);
            if (!ReadPiece(line, &result_.record.recovery)) return false;
            // Only the names a split gives its volumes and their index: a
            // join deletes these, and must never be led to another file.
            const std::string expected =
                n + 1 < count ? RecoveryVolumeName(n, count - 1) : kRecoveryIndexName;
            if (result_.record.recovery.back().name != expected)
                return Fail(ChecksumError::kBadName);
        }
        return true;
    }

    bool ReadPiece(std::string_view line, std::vector<PieceDigest>* into) {
        const bool escaped = !line.empty() && line[0] == '\\';
        if (escaped) line.remove_prefix(1);
        PieceDigest piece;
        if (line.size() < kHexDigits + 3 || line.substr(kHexDigits, 2) != "  " ||
            !BytesFromHex(line.substr(0, kHexDigits), piece.digest.data(), piece.digest.size())) {
            return Fail(ChecksumError::kBadLine);
        }
        const std::string_view name = line.substr(kHexDigits + 2);
        if (escaped) {
            std::optional<std::string> plain = Unescaped(name);
            // The writer escapes exactly the names that need it.
            if (!plain || !NeedsEscape(*plain)) return Fail(ChecksumError::kBadLine);
            piece.name = std::move(*plain);
        } else {
            if (NeedsEscape(name)) return Fail(ChecksumError::kBadLine);
            piece.name = name;
        }
        if (!IsAcceptableName(piece.name)) return Fail(ChecksumError::kBadName);
        into->push_back(std::move(piece));
        return true;
    }

    std::string_view text_;
    LineReader lines_;
    std::int64_t pieces_ = 0;
    std::int64_t version_ = kChecksumFormatVersion;
    ChecksumParse result_;
};

}  // namespace

std::string BuildChecksumText(const ChecksumRecord& record) {
    std::string text;
    const auto line = [&text](std::string_view prefix, const std::string& value) {
        text.append(prefix).append(value).append("\n");
    };
    const bool named = record.joinedName.has_value();
    const bool age = named && record.agePlainName.has_value();
    line(kVersionLine, std::to_string(age     ? kChecksumFormatVersion
                                      : named ? kChecksumFormatNamed
                                              : kChecksumFormatWithoutName));
    line(kPiecesLine, std::to_string(record.pieces.size()));
    line(kPieceSizeLine, std::to_string(record.pieceSize));
    line(kJoinedSizeLine, std::to_string(record.joinedSize));
    if (named) {
        line(kJoinedNameLine, Escaped(*record.joinedName));
        if (record.sourceModifiedNs) {
            // Whole seconds rounded down, so the nanoseconds are never negative.
            std::int64_t seconds = *record.sourceModifiedNs / kNanosecondsPerSecond;
            std::int64_t nanoseconds = *record.sourceModifiedNs % kNanosecondsPerSecond;
            if (nanoseconds < 0) {
                --seconds;
                nanoseconds += kNanosecondsPerSecond;
            }
            line(kSourceTimeLine, std::to_string(seconds) + " " + std::to_string(nanoseconds));
        }
        if (age) line(kAgePlainNameLine, Escaped(*record.agePlainName));
    }
    if (record.password) {
        const PasswordCheck& p = *record.password;
        line(kLimitsLine, std::to_string(p.opsLimit) + " " + std::to_string(p.memLimit));
        line(kSaltLine, HexText(p.salt.data(), p.salt.size()));
        line(kCheckLine, HexText(p.check.data(), p.check.size()));
    }
    const auto digestLine = [&text](const PieceDigest& piece) {
        if (NeedsEscape(piece.name)) {
            text.append("\\").append(DigestHex(piece.digest)).append("  ");
            text.append(Escaped(piece.name)).append("\n");
        } else {
            text.append(DigestHex(piece.digest)).append("  ").append(piece.name).append("\n");
        }
    };
    for (const PieceDigest& piece : record.pieces) digestLine(piece);
    if (!record.recovery.empty()) {
        line(kRecoveryLine, std::to_string(record.recovery.size()));
        for (const PieceDigest& file : record.recovery) digestLine(file);
    }
    return text;
}

ChecksumParse ParseChecksumText(std::string_view text) {
    return Parser(text).Run();
}

}  // namespace cleavix
