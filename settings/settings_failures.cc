#include "settings/settings_failures.h"

#include "settings_location.h"

namespace cleavix {
namespace {

constexpr std::string_view kCannotClose = "ファイルをクローズできません。";
constexpr std::string_view kReadError = "読みこみエラーです。";

struct Row {
    SettingsSituation situation;
    SettingsIoResult result;
    SettingsFailureNotice notice;
};

using S = SettingsSituation;
using R = SettingsIoResult;
using O = FailureOwner;

constexpr Row kRows[] = {
    {S::kStartUp,
     R::kOpenFailed,
     {"設定ファイルが開けません。\nまず初めに設定をして下さい。", O::kNone, true}},
    {S::kStartUp, R::kReadFailed, {kReadError, O::kNone, true}},
    {S::kStartUp, R::kCloseFailed, {kCannotClose, O::kMainWindow, true}},
    {S::kCancel, R::kOpenFailed, {"ファイルが開けません。", O::kNone, false}},
    {S::kCancel, R::kReadFailed, {kReadError, O::kNone, true}},
    {S::kCancel, R::kCloseFailed, {kCannotClose, O::kDialog, false}},
    {S::kOk, R::kOpenFailed, {"ファイルがオープンできません。", O::kNone, false}},
    {S::kOk, R::kWriteFailed, {"書き込みエラーが発生しました。", O::kDialog, false}},
    {S::kOk, R::kCloseFailed, {kCannotClose, O::kDialog, false}},
};

}  // namespace

std::optional<SettingsFailureNotice> SettingsFailure(SettingsSituation situation,
                                                     SettingsIoResult result) {
    for (const Row& row : kRows) {
        if (row.situation == situation && row.result == result) return row.notice;
    }
    return std::nullopt;
}

std::string_view SettingsFailureText(SettingsSituation situation, SettingsIoResult result) {
    const auto notice = SettingsFailure(situation, result);
    return notice ? notice->text : std::string_view();
}

std::string FolderTighteningNotice(FolderTightening tightening) {
    switch (tightening) {
        case FolderTightening::kTightened:
            return "the settings folder " + SettingsFolder() +
                   " was open to other users; it is now closed to them (mode 0700)";
        case FolderTightening::kFailed:
            return "the settings folder " + SettingsFolder() +
                   " is open to other users and could not be closed to them";
        case FolderTightening::kLink:
            return "the settings folder " + SettingsFolder() +
                   " is a symbolic link; it is left alone, and no settings are read from it or "
                   "saved into it";
        case FolderTightening::kUnchanged:
            break;
    }
    return {};
}

}  // namespace cleavix
