#pragma once
// Dialog 106: gathers what is to be split, the piece size, the destination,
// the password and the scrambled names, starts the split and shows its
// progress.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/job_record.h"
#include "ui/progress_figures.h"
#include "ui/progress_timer.h"
#include "ui/split_list.h"

namespace cleavix {

inline constexpr int kSplitAddButton = 1002;
inline constexpr int kSplitRemoveButton = 1011;
inline constexpr int kPieceSizeField = 1003;
inline constexpr int kMediaButton = 1004;
inline constexpr int kDestinationButton = 1030;
inline constexpr int kDestinationBrowseButton = 1012;
inline constexpr int kPasswordButton = 1006;
inline constexpr int kSplitPasswordField = 1007;
// How a password enciphers the pieces; open only while the password is on.
inline constexpr int kCipherButton = 1014;
inline constexpr int kScrambleButton = 1008;
inline constexpr int kSeedField = 1005;
inline constexpr int kSplitStatusText = 1018;
inline constexpr int kSplitStartButton = 1009;
inline constexpr int kSplitCancelButton = 1010;
inline constexpr int kSplitProgressBar = 1031;
inline constexpr int kSplitNavigatorText = 1022;
// This split's recovery volumes, the settings' count at every opening.
inline constexpr int kSplitRecoveryField = 1013;
inline constexpr int kSplitBackButton = 1020;
inline constexpr int kSplitForwardButton = 1021;

struct SplitDialogState {
    SplitList list;
    std::int64_t pieceSizeKB = 0;
    int splitPage = 1;
    // The three switches, as last chosen (off the first time).
    bool noPassword = true;
    bool numberedNames = true;
    Cipher cipher = Cipher::kAge;
    Destination destination = Destination::kWorkDir;
    // The folder chosen for the pieces, with its final '/': the third
    // destination when not empty and the floppy is not chosen.
    std::string otherFolder;
    // The last folder chosen, kept while the button shows another place.
    std::string chosenFolder;
    // The running job's piece size and clock, for the figures under its
    // status.
    std::int64_t jobPieceBytes = 0;
    FiguresClock jobClock;
};

void RunSplitDialog(WindowSystem& ui, AppState& app, WindowHandle owner);

void OpenSplitDialog(WindowSystem& ui, AppState& app, SplitDialogState& state);
void SplitDialogCommand(WindowSystem& ui, AppState& app, SplitDialogState& state, int command);
// The keyboard left a field: a typed seed shows its limit in the preview.
void SplitDialogFieldLeft(WindowSystem& ui, AppState& app, SplitDialogState& state, int control);
void SplitDialogDrop(WindowSystem& ui, AppState& app, SplitDialogState& state,
                     const std::vector<std::string>& paths);

// The piece size of a preset command, in KB; 0 for other commands.
std::int64_t MediaPresetKB(int command);
void ApplyMediaPreset(WindowSystem& ui, const AppState& app, SplitDialogState& state, int command);

// Checks and starts the split. 0 when the worker started.
int StartSplit(WindowSystem& ui, AppState& app, SplitDialogState& state);
// The bar, every 50 ms while a job runs.
void SplitProgressTick(WindowSystem& ui, AppState& app, SplitDialogState& state);

// The leading decimal number of a text (white space and a sign allowed
// before it); 0 when it starts with no digit. Its size stays within
// INT64_MAX / 1000 either way, so a KB value read so converts to bytes.
std::int64_t LeadingNumber(std::string_view text);

std::string_view SplitNavigatorText(int page, bool forward);

}  // namespace cleavix
