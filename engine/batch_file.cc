#include "batch_file.h"

#include <algorithm>

#include "engine/name_encoding.h"
#include "engine/piece_names.h"

namespace cleavix {
namespace {

bool IsPlainBatchByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// The name as the interpreter must read it: '&', '+', ',', ';', '=', '^',
// spaces and the like are separators or operators outside quotes, and '%'
// starts a variable even inside them.
std::string BatchName(std::string_view targetName) {
    const std::string name = NameForWindows(targetName);
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return IsPlainBatchByte(static_cast<unsigned char>(c));
        })) {
        return name;
    }
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '%') quoted += '%';
    }
    return quoted + "\"";
}

bool IsControlByte(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// The name as the batch writes it: quoted with '%' doubled, or bare.
// Nothing for a name the writers could not have written; none holds a
// space, which the split writes as '_'.
std::optional<std::string> NameOfToken(std::string_view token) {
    const auto unfit = [](char c) {
        return c == '"' || c == ' ' || IsControlByte(static_cast<unsigned char>(c));
    };
    if (token.empty()) return std::nullopt;
    if (token.front() != '"') {
        if (std::any_of(token.begin(), token.end(), unfit)) return std::nullopt;
        return std::string(token);
    }
    if (token.size() < 3 || token.back() != '"') return std::nullopt;
    std::string name;
    const std::string_view inner = token.substr(1, token.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (unfit(inner[i])) return std::nullopt;
        if (inner[i] == '%' && (i + 1 == inner.size() || inner[++i] != '%')) return std::nullopt;
        name += inner[i];
    }
    return name;
}

// "dataK+dataK+1+...", continuing the count of pieces already read.
bool ReadPieces(std::string_view list, std::int64_t& count) {
    for (;;) {
        const std::size_t plus = list.find('+');
        if (list.substr(0, plus) != NumberedName(++count)) return false;
        if (plus == std::string_view::npos) return true;
        list.remove_prefix(plus + 1);
    }
}

}  // namespace

std::optional<BatchSet> ParseBatchText(std::string_view text) {
    BatchSet set;
    std::string_view token;
    for (bool first = true;; first = false) {
        const std::size_t end = text.find("\r\n");
        std::string_view line = text.substr(0, end);
        if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
        if (line.substr(0, kBatchCommand.size()) != kBatchCommand) return std::nullopt;
        line.remove_prefix(kBatchCommand.size());
        if (first) {
            // "copy /b data1+...+dataK NAME"
            const std::size_t space = line.find(' ');
            if (space == std::string_view::npos) return std::nullopt;
            token = line.substr(space + 1);
            std::optional<std::string> name = NameOfToken(token);
            if (!name || !ReadPieces(line.substr(0, space), set.pieces)) return std::nullopt;
            set.targetName = std::move(*name);
        } else {
            // "copy /b NAME+dataK+...", appending to what the first made.
            if (line.size() <= token.size() || line.substr(0, token.size()) != token ||
                line[token.size()] != '+' ||
                !ReadPieces(line.substr(token.size() + 1), set.pieces)) {
                return std::nullopt;
            }
        }
        if (end == std::string_view::npos) return set;
        text.remove_prefix(end + 2);
    }
}

bool CanNameInBatch(std::string_view targetName) {
    return std::none_of(targetName.begin(), targetName.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '"' || u < 0x20 || u == 0x7F;
    });
}

std::string BuildBatchText(std::int64_t pieceCount, std::string_view targetName,
                           std::size_t lineLimit) {
    const std::string name = BatchName(targetName);
    std::string text;
    // First line: "copy /b data1+...+dataK NAME"; then "copy /b NAME+...".
    std::string line = "copy /b ";
    std::int64_t n = 1;
    for (; n <= pieceCount; ++n) {
        std::string piece = n == 1 ? "" : "+";
        piece += NumberedName(n);
        // Room for the piece and, on the first line, " NAME" after it.
        if (n > 1 && line.size() + piece.size() + 1 + name.size() > lineLimit) break;
        line += piece;
    }
    text = line + " " + name;
    while (n <= pieceCount) {
        line = "copy /b " + name;
        const std::size_t empty = line.size();
        for (; n <= pieceCount; ++n) {
            std::string piece = "+";
            piece += NumberedName(n);
            if (line.size() > empty && line.size() + piece.size() > lineLimit) break;
            line += piece;
        }
        text += "\r\n" + line;
    }
    return text;
}

}  // namespace cleavix
