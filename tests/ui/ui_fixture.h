#pragma once
// A program on the in-memory window layer: the shared state, a settings file
// that can be told to fail, and counters for the job dialogs' openers.

#include <gtest/gtest.h>

#include "platform/posix_file_system.h"
#include "ui/app_state.h"
#include "ui/testing/headless_window_system.h"

namespace cleavix {

struct FakeSettingsFile {
    bool exists = false;
    SettingsRecord stored;
    SettingsIoResult loadResult = SettingsIoResult::kDone;  // when it exists
    std::vector<SettingsIoResult> saveFailures;
    FailureDetail failureDetail;  // handed out with a failure
    int saves = 0;
};

class UiFixture : public ::testing::Test {
  protected:
    UiFixture() {
        app.store.load = [this](SettingsRecord& record, FailureDetail* detail) {
            if (!file.exists) return SettingsIoResult::kOpenFailed;
            if (file.loadResult != SettingsIoResult::kDone && detail) *detail = file.failureDetail;
            if (file.loadResult == SettingsIoResult::kOpenFailed ||
                file.loadResult == SettingsIoResult::kReadFailed) {
                return file.loadResult;
            }
            record = file.stored;
            return file.loadResult;
        };
        app.store.save = [this](const SettingsRecord& record, FailureDetail* detail) {
            ++file.saves;
            if (file.saveFailures.empty()) {
                file.stored = record;
                file.exists = true;
            } else if (detail) {
                *detail = file.failureDetail;
            }
            return file.saveFailures;
        };
        app.openSplit = [this](WindowSystem&, WindowHandle owner) { splitOpened.push_back(owner); };
        app.openJoin = [this](WindowSystem&, WindowHandle owner) { joinOpened.push_back(owner); };
        app.homePage = "https://example.net/";
        app.files = &posix;
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const RecordedMessageBox& box : ui.MessageBoxes()) texts.push_back(box.text);
        return texts;
    }

    PosixFileSystem posix;
    HeadlessWindowSystem ui;
    AppState app;
    FakeSettingsFile file;
    std::vector<WindowHandle> splitOpened;
    std::vector<WindowHandle> joinOpened;
};

}  // namespace cleavix
