#include "settings_command.h"

#include <optional>
#include <string>

#include "args.h"
#include "common/translation.h"
#include "password_input.h"
#include "platform/terminal_io.h"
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

enum class FieldKind { kSwitch, kKey, kFloppyRoot, kRecoveryVolumes };

struct Field {
    const char* name;
    FieldKind kind;
    Switch SettingsRecord::*switchMember;  // a switch's field; null for the others
};

constexpr Field kFields[] = {
    {"guideNotices", FieldKind::kSwitch, &SettingsRecord::guideNotices},
    {"errorNotices", FieldKind::kSwitch, &SettingsRecord::errorNotices},
    {"compressAlways", FieldKind::kSwitch, &SettingsRecord::compressAlways},
    {"keyEnabled", FieldKind::kSwitch, &SettingsRecord::keyEnabled},
    {"settingsKey", FieldKind::kKey, nullptr},
    {"floppyRoot", FieldKind::kFloppyRoot, nullptr},
    {"recoveryVolumes", FieldKind::kRecoveryVolumes, nullptr},
};

const Field* FindField(std::string_view name) {
    for (const Field& field : kFields) {
        if (name == field.name) return &field;
    }
    return nullptr;
}

// A switch as a user reads and types it; the file's tokens stay the settings
// library's, where "0desu" means on.
constexpr std::string_view kOnWord = "on";
constexpr std::string_view kOffWord = "off";
// A file's word that names neither (docs/settings.md): off to every job.
constexpr std::string_view kUnstatedWord = "unstated";

bool SameWord(std::string_view given, std::string_view word) {
    if (given.size() != word.size()) return false;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const char c = given[i] >= 'A' && given[i] <= 'Z' ? given[i] - 'A' + 'a' : given[i];
        if (c != word[i]) return false;
    }
    return true;
}

std::optional<Switch> SwitchOfWord(std::string_view value) {
    if (SameWord(value, kOnWord)) return Switch::kOn;
    if (SameWord(value, kOffWord)) return Switch::kOff;
    // The file's own tokens, which earlier versions of the tool took and
    // scripts may still give: exactly as a split writes them.
    if (value == SwitchToken(Switch::kOn)) return Switch::kOn;
    if (value == SwitchToken(Switch::kOff)) return Switch::kOff;
    return std::nullopt;
}

std::string_view WordOfSwitch(Switch value) {
    switch (value) {
        case Switch::kOn:
            return kOnWord;
        case Switch::kOff:
            return kOffWord;
        case Switch::kUnstated:
            break;
    }
    return kUnstatedWord;
}

// A text field's value, kept to its width and free of the spaces that
// separate the file's fields (only the floppy root has an escape for one).
std::string CheckText(const Field& field, const std::string& value, std::size_t width) {
    if (field.kind != FieldKind::kFloppyRoot && value.find(' ') != std::string::npos)
        return std::string(field.name) + " cannot hold a space";
    if (value.size() > width) {
        return std::string(field.name) + " takes at most " + std::to_string(width) + " bytes";
    }
    return {};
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
    switch (field->kind) {
        case FieldKind::kSwitch: {
            const auto value = SwitchOfWord(given);
            if (!value) return std::string(field->name) + " takes on or off";
            record.*(field->switchMember) = *value;
            return {};
        }
        case FieldKind::kRecoveryVolumes: {
            const auto count = ParseRecoveryVolumes(given);
            if (!count) return std::string(field->name) + " takes a count from 0 to 32768";
            record.recoveryVolumes = *count;
            return {};
        }
        case FieldKind::kKey: {
            std::string value(given);
            if (given == "-") {
                // Typed at a terminal, the key is asked for without echo,
                // like a job's password; piped in, it is the first line.
                std::string error;
                const bool typed = in == stdin && IsTerminal(kStandardInput);
                // The key takes as many bytes here as from the command line.
                const int read =
                    typed ? AskPassword(/*confirm=*/true, value, error, kSettingsKeyWidth)
                          : ReadPasswordLine(in, value, error, kSettingsKeyWidth);
                if (read != 0) return error;
            }
            std::string error = CheckText(*field, value, kSettingsKeyWidth);
            if (error.empty()) record.settingsKey = value;
            return error;
        }
        case FieldKind::kFloppyRoot: {
            // Empty means the default, as the settings dialog's OK takes it;
            // every piece path is built on the root, so it is a folder.
            if (!given.empty() && given[0] != '/')
                return std::string(field->name) + " takes an absolute folder";
            const std::string value = FloppyRootFolder(given);
            std::string error = CheckText(*field, value, kFloppyRootWidth);
            if (error.empty()) record.floppyRoot = value;
            return error;
        }
    }
    return {};
}

std::string ValueOf(const Field& field, const SettingsRecord& record) {
    switch (field.kind) {
        case FieldKind::kSwitch:
            return std::string(WordOfSwitch(record.*(field.switchMember)));
        case FieldKind::kKey:
            // The key is a password: never on a screen or in a terminal log.
            return record.settingsKey.empty() ? std::string() : "********";
        case FieldKind::kFloppyRoot:
            return record.floppyRoot;
        case FieldKind::kRecoveryVolumes:
            return std::to_string(record.recoveryVolumes);
    }
    return {};
}

void Print(const SettingsRecord& record, std::FILE* out) {
    for (const Field& field : kFields) {
        std::fprintf(out, "%s=%s\n", field.name, ValueOf(field, record).c_str());
    }
}

// The record a --set starts from when there is no file yet. The desktop
// program's start-up defaults pack even a single file into an archive; a
// file that a terminal user makes to change one thing should not quietly
// make the tool's splits do so, so always-compress stays off unless named.
SettingsRecord NewFileRecord() {
    SettingsRecord record;
    record.compressAlways = Switch::kOff;
    return record;
}

bool Names(const std::vector<std::string_view>& assignments, const Field& field) {
    for (std::string_view assignment : assignments) {
        if (assignment.substr(0, assignment.find('=')) == field.name) return true;
    }
    return false;
}

// One line on what a new file holds beside the fields the user gave.
void PrintNewFileDefaults(const SettingsRecord& record,
                          const std::vector<std::string_view>& assignments, std::FILE* err) {
    std::string line = "cleavix-cli: new settings file; the fields not given were written as";
    for (const Field& field : kFields) {
        if (Names(assignments, field)) continue;
        line += ' ';
        line += field.name;
        line += '=';
        line += ValueOf(field, record);
    }
    std::fprintf(err, "%s\n", line.c_str());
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
    if (loaded == SettingsIoResult::kReadFailed || loaded == SettingsIoResult::kCloseFailed) {
        PrintFailure(err, SettingsSituation::kStartUp, loaded);
        PrintDetail(err, detail);
        return kExitJobFailed;
    }
    const bool newFile = loaded == SettingsIoResult::kOpenFailed;
    if (newFile && assignments.empty()) {
        PrintFailure(err, SettingsSituation::kStartUp, loaded);
        PrintDetail(err, detail);
    }
    if (newFile && !assignments.empty()) record = NewFileRecord();
    for (std::string_view assignment : assignments) {
        const std::string error = Apply(assignment, in, record);
        if (!error.empty()) {
            std::fprintf(err, "cleavix-cli: %s\n", error.c_str());
            return kExitUsage;
        }
    }
    // As the settings dialog's OK refuses it: with the key switched on and
    // no key, every encrypted job would quietly take the installation's key.
    if (!assignments.empty() && record.keyEnabled == Switch::kOn && record.settingsKey.empty()) {
        std::fprintf(err, "%s\n", Translate(kEmptySettingsKey).c_str());
        return kExitUsage;
    }
    if (!assignments.empty()) {
        const std::vector<SettingsIoResult> failures = SaveSettings(record, files, &detail);
        for (std::size_t i = 0; i < failures.size(); ++i) {
            PrintFailure(err, SettingsSituation::kOk, failures[i]);
            // The detail belongs to the first failure, which caused the rest.
            if (i == 0) PrintDetail(err, detail);
        }
        if (!failures.empty()) return kExitJobFailed;
        if (newFile) PrintNewFileDefaults(record, assignments, err);
    }
    Print(record, out);
    return kExitSuccess;
}

}  // namespace cleavix::cli
