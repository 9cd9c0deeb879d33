#include "settings_command.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "args.h"
#include "common/translation.h"
#include "engine/recovery.h"
#include "password_input.h"
#include "settings/settings_failures.h"
#include "settings/settings_file.h"
#include "settings/settings_text.h"
#include "terminal_notices.h"

namespace cleavix::cli {

namespace {

// A terminal user meets the messages of a start-up read and of the settings
// dialog's OK alike.
void PrintFailure(std::FILE* err, SettingsSituation situation, SettingsIoResult result) {
    const std::string text = Translate(SettingsFailureText(situation, result));
    std::fprintf(err, "%s\n", text.c_str());
}

// The file and the reason under the message, when the system gave one.
void PrintDetail(std::FILE* err, const FailureDetail& detail) {
    if (detail.error != 0) std::fprintf(err, "%s\n", DetailLine(detail).c_str());
}

struct Field {
    const char* name;
    std::string SettingsRecord::*member;
    bool isSwitch;
    std::size_t width;
};

constexpr Field kFields[] = {
    {"guideNotices", &SettingsRecord::guideNotices, true, kSwitchFieldWidth},
    {"errorNotices", &SettingsRecord::errorNotices, true, kSwitchFieldWidth},
    {"compressAlways", &SettingsRecord::compressAlways, true, kSwitchFieldWidth},
    {"keyEnabled", &SettingsRecord::keyEnabled, true, kSwitchFieldWidth},
    {"settingsKey", &SettingsRecord::settingsKey, false, kSettingsKeyWidth},
    {"floppyRoot", &SettingsRecord::floppyRoot, false, kFloppyRootWidth},
    {"recoveryVolumes", &SettingsRecord::recoveryVolumes, false, kRecoveryVolumesWidth},
};

const Field* FindField(std::string_view name) {
    for (const Field& field : kFields) {
        if (name == field.name) return &field;
    }
    return nullptr;
}

std::optional<std::string> SwitchToken(std::string_view value) {
    if (value == kSwitchOn || value == "on") return std::string(kSwitchOn);
    if (value == kSwitchOff || value == "off") return std::string(kSwitchOff);
    return std::nullopt;
}

// Sets one field from "FIELD=VALUE"; returns an error text, empty when done.
std::string Apply(std::string_view assignment, std::FILE* in, SettingsRecord& record) {
    const auto equals = assignment.find('=');
    const Field* field = FindField(assignment.substr(0, equals));
    if (equals == std::string_view::npos || field == nullptr) {
        return "--set takes FIELD=VALUE with FIELD one of guideNotices, errorNotices, "
               "compressAlways, keyEnabled, settingsKey, floppyRoot, recoveryVolumes";
    }
    const std::string_view given = assignment.substr(equals + 1);
    std::string value(given);
    if (field->isSwitch) {
        const auto token = SwitchToken(given);
        if (!token) return std::string(field->name) + " takes 0desu, 1desu, on or off";
        value = *token;
    } else if (field->member == &SettingsRecord::settingsKey && given == "-") {
        // Typed at a terminal, the key is asked for without echo, like a
        // job's password; piped in, it is the first line.
        std::string error;
        const bool typed = in == stdin && isatty(STDIN_FILENO) == 1;
        // The key takes as many bytes here as from the command line.
        const int read = typed ? AskPassword(/*confirm=*/true, value, error, field->width)
                               : ReadPasswordLine(in, value, error, field->width);
        if (read != 0) return error;
    } else if (field->member == &SettingsRecord::recoveryVolumes) {
        SettingsRecord probe;
        probe.recoveryVolumes = value;
        if (value.empty() || (value != "0" && RecoveryVolumesOf(probe, kRecoveryVolumeLimit) == 0))
            return std::string(field->name) + " takes a count from 0 to 32768";
        value = std::to_string(RecoveryVolumesOf(probe, kRecoveryVolumeLimit));
    } else if (field->member == &SettingsRecord::floppyRoot) {
        // Empty means the default, as the settings dialog's OK takes it;
        // every piece path is built on the root, so it is a folder.
        if (!value.empty() && value[0] != '/')
            return std::string(field->name) + " takes an absolute folder";
        value = FloppyRootFolder(value);
    }
    // The file separates its fields by single spaces; only the floppy root
    // has an escape for one.
    if (field->member != &SettingsRecord::floppyRoot && value.find(' ') != std::string::npos)
        return std::string(field->name) + " cannot hold a space";
    if (value.size() > field->width) {
        return std::string(field->name) + " takes at most " + std::to_string(field->width) +
               " bytes";
    }
    record.*(field->member) = value;
    return {};
}

void Print(const SettingsRecord& record, std::FILE* out) {
    for (const Field& field : kFields) {
        std::string value = record.*(field.member);
        // The key is a password: never on a screen or in a terminal log.
        if (field.member == &SettingsRecord::settingsKey && !value.empty()) value = "********";
        std::fprintf(out, "%s=%s\n", field.name, value.c_str());
    }
}

}  // namespace

int RunSettingsCommand(const std::vector<std::string_view>& args, FileSystem& files, std::FILE* in,
                       std::FILE* out, std::FILE* err) {
    std::vector<std::string_view> assignments;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--set" && i + 1 < args.size()) {
            assignments.push_back(args[++i]);
        } else if (args[i].substr(0, 6) == "--set=") {
            assignments.push_back(args[i].substr(6));
        } else {
            std::fprintf(err, "cleavix-cli: settings takes only --set FIELD=VALUE\n");
            return kExitUsage;
        }
    }

    const std::string tightened = FolderTighteningNotice(TightenSettingsFolder(files));
    if (!tightened.empty()) std::fprintf(err, "cleavix-cli: %s\n", tightened.c_str());
    SettingsRecord record;
    FailureDetail detail;
    const SettingsIoResult loaded = LoadSettings(record, files, &detail);
    if (loaded == SettingsIoResult::ReadFailed || loaded == SettingsIoResult::CloseFailed) {
        PrintFailure(err, SettingsSituation::StartUp, loaded);
        PrintDetail(err, detail);
        return kExitJobFailed;
    }
    if (loaded == SettingsIoResult::OpenFailed && assignments.empty()) {
        PrintFailure(err, SettingsSituation::StartUp, loaded);
        PrintDetail(err, detail);
    }
    for (std::string_view assignment : assignments) {
        const std::string error = Apply(assignment, in, record);
        if (!error.empty()) {
            std::fprintf(err, "cleavix-cli: %s\n", error.c_str());
            return kExitUsage;
        }
    }
    // As the settings dialog's OK refuses it: with the key switched on and
    // no key, every encrypted job would quietly take the installation's key.
    if (!assignments.empty() && record.keyEnabled == kSwitchOn && record.settingsKey.empty()) {
        std::fprintf(err, "%s\n", Translate(kEmptySettingsKey).c_str());
        return kExitUsage;
    }
    if (!assignments.empty()) {
        const std::vector<SettingsIoResult> failures = SaveSettings(record, files, &detail);
        for (std::size_t i = 0; i < failures.size(); ++i) {
            PrintFailure(err, SettingsSituation::Ok, failures[i]);
            // The detail belongs to the first failure, which caused the rest.
            if (i == 0) PrintDetail(err, detail);
        }
        if (!failures.empty()) return kExitJobFailed;
    }
    Print(record, out);
    return kExitSuccess;
}

}  // namespace cleavix::cli
