#include <charconv>

#include "settings/desk_choices.h"
#include "settings/settings_text.h"

namespace cleavix {

namespace {

constexpr std::string_view kLastFolderKey = "lastFolder";
constexpr std::string_view kPieceSizeKey = "pieceSizeKB";
constexpr std::string_view kDestinationKey = "destination";
constexpr std::string_view kPiecesFolderKey = "piecesFolder";
constexpr std::string_view kEncryptKey = "encrypt";
constexpr std::string_view kNamesKey = "scrambledNames";
constexpr std::string_view kRecoveryKey = "recoveryVolumes";
constexpr std::string_view kCipherKey = "cipher";
constexpr std::string_view kJoinOutputKey = "joinOutputFolder";

// The largest size in KB that still converts to bytes, as the split
// dialog's field reads it.
constexpr std::int64_t kLargestPieceSizeKB = INT64_MAX / 1000;

// A folder is kept as the dialogs use it: absolute, ending with '/', at most
// a path's length, and with nothing that would end its line.
bool IsKeepableFolder(std::string_view folder) {
    return !folder.empty() && folder.front() == '/' && folder.back() == '/' &&
           folder.size() <= kFloppyRootWidth &&
           folder.find_first_of(std::string_view("\n\r\0", 3)) == std::string_view::npos;
}

std::optional<std::string> FolderValue(std::string_view value) {
    if (!IsKeepableFolder(value)) return std::nullopt;
    return std::string(value);
}

std::optional<bool> SwitchValue(std::string_view value) {
    if (value == "on") return true;
    if (value == "off") return false;
    return std::nullopt;
}

std::optional<std::int64_t> SizeValue(std::string_view value) {
    std::int64_t size = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, size);
    if (error != std::errc() || stop != end || value.front() == '+' || size <= 0 ||
        size > kLargestPieceSizeKB) {
        return std::nullopt;
    }
    return size;
}

std::optional<PieceDestination> DestinationValue(std::string_view value) {
    if (value == "source") return PieceDestination::kSourceFolder;
    if (value == "floppy") return PieceDestination::kFloppyRoot;
    if (value == "folder") return PieceDestination::kChosenFolder;
    return std::nullopt;
}

std::string_view DestinationWord(PieceDestination destination) {
    switch (destination) {
        case PieceDestination::kFloppyRoot:
            return "floppy";
        case PieceDestination::kChosenFolder:
            return "folder";
        case PieceDestination::kSourceFolder:
            break;
    }
    return "source";
}

std::optional<Cipher> CipherValue(std::string_view value) {
    if (value == "age") return Cipher::kAge;
    if (value == "keystream") return Cipher::kKeystream;
    return std::nullopt;
}

void TakeLine(std::string_view key, std::string_view value, DeskChoices& c) {
    if (value.empty()) return;
    if (key == kLastFolderKey) {
        if (auto folder = FolderValue(value)) c.lastFolder = *folder;
    } else if (key == kPieceSizeKey) {
        if (auto size = SizeValue(value)) c.pieceSizeKB = *size;
    } else if (key == kDestinationKey) {
        if (auto destination = DestinationValue(value)) c.destination = *destination;
    } else if (key == kPiecesFolderKey) {
        if (auto folder = FolderValue(value)) c.piecesFolder = *folder;
    } else if (key == kEncryptKey) {
        if (auto on = SwitchValue(value)) c.encrypt = *on;
    } else if (key == kNamesKey) {
        if (auto on = SwitchValue(value)) c.scrambledNames = *on;
    } else if (key == kRecoveryKey) {
        if (auto count = ParseRecoveryVolumes(value)) c.recoveryVolumes = *count;
    } else if (key == kCipherKey) {
        if (auto cipher = CipherValue(value)) c.cipher = *cipher;
    } else if (key == kJoinOutputKey) {
        if (auto folder = FolderValue(value)) c.joinOutputFolder = *folder;
    }
}

void AddLine(std::string& text, std::string_view key, std::string_view value) {
    text.append(key).append("=").append(value).append("\n");
}

void AddFolderLine(std::string& text, std::string_view key, const std::string& folder) {
    if (IsKeepableFolder(folder)) AddLine(text, key, folder);
}

}  // namespace

std::string DeskChoicesText(const DeskChoices& c) {
    std::string text = "# Cleavix: the desktop's last choices\n";
    AddFolderLine(text, kLastFolderKey, c.lastFolder);
    if (c.pieceSizeKB > 0) AddLine(text, kPieceSizeKey, std::to_string(c.pieceSizeKB));
    AddLine(text, kDestinationKey, DestinationWord(c.destination));
    AddFolderLine(text, kPiecesFolderKey, c.piecesFolder);
    AddLine(text, kEncryptKey, c.encrypt ? "on" : "off");
    AddLine(text, kNamesKey, c.scrambledNames ? "on" : "off");
    if (c.recoveryVolumes) AddLine(text, kRecoveryKey, std::to_string(*c.recoveryVolumes));
    AddLine(text, kCipherKey, c.cipher == Cipher::kAge ? "age" : "keystream");
    AddFolderLine(text, kJoinOutputKey, c.joinOutputFolder);
    return text;
}

DeskChoices ParseDeskChoicesText(std::string_view text) {
    DeskChoices choices;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A file saved by an editor that ends its lines with CR LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        TakeLine(line.substr(0, equals), line.substr(equals + 1), choices);
    }
    return choices;
}

}  // namespace cleavix
