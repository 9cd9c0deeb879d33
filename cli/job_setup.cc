#include "job_setup.h"

#include "password_input.h"
#include "platform/installation_config.h"
#include "platform/posix_file_system.h"
#include "platform/program_paths.h"
#include "platform/terminal_io.h"
#include "settings/settings_failures.h"
#include "settings/settings_file.h"

namespace cleavix::cli {

int LoadCliSettings(Console& console, FileSystem& files, SettingsRecord& settings,
                    bool* fileFound) {
    settings = SettingsRecord{};
    if (fileFound != nullptr) *fileFound = false;
    const std::string tightened = FolderTighteningNotice(TightenSettingsFolder(files));
    if (!tightened.empty()) console.Message("cleavix-cli: " + tightened);
    FailureDetail detail;
    const SettingsIoResult loaded = LoadSettings(settings, files, &detail);
    switch (loaded) {
        case SettingsIoResult::kDone:
            if (fileFound != nullptr) *fileFound = true;
            return 0;
        case SettingsIoResult::kOpenFailed:
            // No settings made yet: the defaults hold. The desktop program's
            // reminder to make them would only clutter every scripted run.
            settings = SettingsRecord{};
            return 0;
        default:
            break;
    }
    auto hold = console.Hold();
    console.Message(SettingsFailureText(SettingsSituation::kStartUp, loaded));
    console.Message(DetailLine(detail));
    return 1;
}

int ObtainPassword(const CliOptions& options, bool confirm, Console& console,
                   std::string& password) {
    password.clear();
    std::string error;
    int result = 0;
    if (options.passwordFile) {
        result = ReadPasswordFile(*options.passwordFile, password, error);
    } else if (options.askPassword) {
        auto hold = console.Hold();
        result = AskPassword(confirm, password, error);
    }
    if (result != 0) console.Message("cleavix-cli: " + error);
    return result;
}

AnswerPolicy JobAnswerPolicy(const CliOptions& options, std::optional<bool> preset) {
    AnswerPolicy policy;
    policy.preset = preset;
    policy.canAsk = IsTerminal(kStandardInput);
    policy.quiet = options.quiet;
    return policy;
}

FallbackKey LoadInstalledFallbackKey(FileSystem& files) {
    return LoadFallbackKey(files, DataFolder(files, ProgramFolder()));
}

}  // namespace cleavix::cli
