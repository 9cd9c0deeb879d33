#pragma once
// The desktop's last choices: what the split and join dialogs open with the
// next time. They live in a file of their own beside the settings file,
// "choices.ini", so the settings file keeps exactly the bytes older copies
// read. Neither a password nor a scrambled-name seed is ever kept.
//
// The file is lines of "key=value"; lines starting with '#', empty lines and
// unknown keys are ignored, and a value that does not read as its key's
// leaves that choice at its default. The file is the user's to edit and
// anyone's to damage, so nothing in it can fail a dialog.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/job_record.h"

namespace cleavix {

class FileSystem;

inline constexpr const char* kDeskChoicesFileName = "choices.ini";

// The longest file read: three folders at the longest path and the short
// lines. A longer file is not the program's and is ignored whole.
inline constexpr std::size_t kDeskChoicesTextMax = 16384;

// Where the split dialog's pieces go: beside the file, to the floppy root,
// or to a folder chosen with its browse button.
enum class PieceDestination { kSourceFolder, kFloppyRoot, kChosenFolder };

struct DeskChoices {
    // The folder the file dialogs open in; empty for the backend's own.
    std::string lastFolder;
    // The split's piece size as its field shows it; 0 when none is kept.
    std::int64_t pieceSizeKB = 0;
    PieceDestination destination = PieceDestination::kSourceFolder;
    // The folder last chosen for the pieces, kept while another place is
    // chosen so the button can go round to it again.
    std::string piecesFolder;
    bool encrypt = false;         // the split's password switch
    bool scrambledNames = false;  // the split's scrambled-name switch
    // This split's recovery volumes; none kept: the settings' count.
    std::optional<std::int64_t> recoveryVolumes;
    Cipher cipher = Cipher::kAge;
    // The join's output folder; empty for the set's own folder.
    std::string joinOutputFolder;
};

// The text of the file for `choices`. A folder that could not be read back
// (a line break in it) is left out.
std::string DeskChoicesText(const DeskChoices& choices);

// The choices a text holds, every other one at its default.
DeskChoices ParseDeskChoicesText(std::string_view text);

// SettingsFolder() + "choices.ini"; empty when the folder is unknown.
std::string DeskChoicesPath();

// The choices kept at `path`. A missing, unreadable, oversized file or a
// symbolic link in its place gives the defaults; nothing here fails.
DeskChoices LoadDeskChoices(FileSystem& fs, const std::string& path);

// Keeps `choices` at `path` atomically (a fresh file beside it, synced, then
// renamed over it), in a settings folder closed to others. A link in the
// file's place or the folder's is left alone and nothing is written. True
// when the file now holds them.
bool SaveDeskChoices(FileSystem& fs, const std::string& path, const DeskChoices& choices);

}  // namespace cleavix
