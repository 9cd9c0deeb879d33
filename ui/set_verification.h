#pragma once
// The main menu's check of a set without joining it: the tool's verify run
// on a thread of its own, so the window stays responsive, and its report
// shown in a box once it is done.

#include <atomic>
#include <string>
#include <thread>

#include "ui/app_state.h"
#include "workers/set_check.h"

namespace cleavix {

inline constexpr int kVerifyCommand = 40003;
// Looks every so often whether the check is done.
inline constexpr int kVerifyTimer = 101;
inline constexpr int kVerifyPollMs = 100;

// One check of one set, started as it is made; the destructor waits for
// its end.
class SetVerification {
  public:
    SetVerification(FileSystem& files, std::string setFile);
    ~SetVerification();
    SetVerification(const SetVerification&) = delete;
    SetVerification& operator=(const SetVerification&) = delete;

    bool Done() const { return done_.load(); }
    // Only once Done().
    const VerifyReport& Report() const { return report_; }
    const std::string& SetFile() const { return setFile_; }

  private:
    std::string setFile_;
    VerifyReport report_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// The report in the user's language: the set's path, whether it is whole,
// damaged and rebuildable, or damaged beyond rebuilding, and the damaged
// pieces by name.
std::string VerifyReportText(const VerifyReport& report, const std::string& setFile);

// The menu item: asks for the set file and starts its check, or says that
// one is still running.
void StartVerify(WindowSystem& ui, AppState& app, WindowHandle window);
// The poll: shows the report of a check that is done.
void VerifyTick(WindowSystem& ui, AppState& app, WindowHandle window);

}  // namespace cleavix
