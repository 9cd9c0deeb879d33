#pragma once
// Dialog 113: picks a set file, locks the password field for a plain set,
// starts the join and shows its progress. The join's end closes it.

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/app_state.h"

namespace cleavix {

inline constexpr int kSetPathField = 1001;
inline constexpr int kBrowseButton = 1002;
inline constexpr int kCautionButton = 1011;
inline constexpr int kJoinPasswordField = 1007;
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
};

void RunJoinDialog(WindowSystem& ui, AppState& app, WindowHandle owner);

void OpenJoinDialog(WindowSystem& ui, AppState& app, JoinDialogState& state);
void JoinDialogCommand(WindowSystem& ui, AppState& app, JoinDialogState& state, int command);
void JoinDialogDrop(WindowSystem& ui, AppState& app, JoinDialogState& state,
                    const std::vector<std::string>& paths);

// Reads the set file: locks the password field for a plain set and totals
// the pieces beside it. A failure leaves both as the last load left them.
void LoadSetForJoin(WindowSystem& ui, AppState& app, JoinDialogState& state,
                    const std::string& path);
int StartJoin(WindowSystem& ui, AppState& app, JoinDialogState& state);
void JoinProgressTick(WindowSystem& ui, AppState& app, JoinDialogState& state);

std::string_view JoinNavigatorText(int page);

}  // namespace cleavix
