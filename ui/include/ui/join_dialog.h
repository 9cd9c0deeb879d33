#pragma once
// Dialog 113: picks a set file, locks the password field for a plain set,
// starts the join and shows its progress. A join that succeeded or was
// stopped closes it; after a failure it stays, with its fields, for
// another try.

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/app_state.h"
#include "ui/progress_figures.h"

namespace cleavix {

inline constexpr int kSetPathField = 1001;
inline constexpr int kBrowseButton = 1002;
inline constexpr int kCautionButton = 1011;
inline constexpr int kJoinPasswordField = 1007;
// The folder for the joined file; empty for the set's own folder.
inline constexpr int kJoinOutputField = 1003;
inline constexpr int kJoinOutputBrowseButton = 1004;
inline constexpr int kJoinStartButton = 1009;
inline constexpr int kJoinCancelButton = 1010;
inline constexpr int kJoinStatusText = 1018;
inline constexpr int kJoinProgressBar = 1031;
inline constexpr int kJoinNavigatorText = 1022;
inline constexpr int kJoinBackButton = 1017;
inline constexpr int kJoinForwardButton = 1016;

struct JoinDialogState {
    WindowHandle dialog = kNoWindow;
    int joinPage = 1;
    // The path field's text as last read as a set file: a typed path is
    // read once the keyboard leaves the field or the join starts, and only
    // once for the same text.
    std::string loadedPath;
    bool loadedOk = false;  // whether that read succeeded
    // The set as last read, and the running job's clock, for the figures
    // under its status.
    std::string setJoinedName;
    bool setAgeStream = false;      // plain by its set file, an age file by its pieces
    std::string setDecipheredName;  // what such a set's join deciphers into
    std::int64_t setPieces = 0;
    std::int64_t setPieceBytes = 0;
    std::int64_t jobPieces = 0;
    std::int64_t jobPieceBytes = 0;
    FiguresClock jobClock;
};

void RunJoinDialog(WindowSystem& ui, AppState& app, WindowHandle owner);

void OpenJoinDialog(WindowSystem& ui, AppState& app, JoinDialogState& state);
void JoinDialogCommand(WindowSystem& ui, AppState& app, JoinDialogState& state, int command);
void JoinDialogDrop(WindowSystem& ui, AppState& app, JoinDialogState& state,
                    const std::vector<std::string>& paths);

// Reads the set file: locks the password field for a plain set and totals
// the pieces beside it. A failure leaves both as the last load left them.
// False when the set file could not be read.
bool LoadSetForJoin(WindowSystem& ui, AppState& app, JoinDialogState& state,
                    const std::string& path);
// Reads the path field's set file unless that text was read last (read
// again when that read failed and `retryFailed`); false when the set file
// of the text could not be read (the failure was said when it was read).
bool LoadTypedSet(WindowSystem& ui, AppState& app, JoinDialogState& state, bool retryFailed);
int StartJoin(WindowSystem& ui, AppState& app, JoinDialogState& state);
void JoinProgressTick(WindowSystem& ui, AppState& app, JoinDialogState& state);

std::string_view JoinNavigatorText(int page);

}  // namespace cleavix
