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
    {S::StartUp,
     R::OpenFailed,
     {"設定ファイルが開けません。\nまず初めに設定をして下さい。", O::None, true}},
    {S::StartUp, R::ReadFailed, {kReadError, O::None, true}},
    {S::StartUp, R::CloseFailed, {kCannotClose, O::MainWindow, true}},
    {S::Cancel, R::OpenFailed, {"ファイルが開けません。", O::None, false}},
    {S::Cancel, R::ReadFailed, {kReadError, O::None, true}},
    {S::Cancel, R::CloseFailed, {kCannotClose, O::Dialog, false}},
    {S::Ok, R::OpenFailed, {"ファイルがオープンできません。", O::None, false}},
    {S::Ok, R::WriteFailed, {"書き込みエラーが発生しました。", O::Dialog, false}},
    {S::Ok, R::CloseFailed, {kCannotClose, O::Dialog, false}},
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
        case FolderTightening::Tightened:
            return "the settings folder " + SettingsFolder() +
                   " was open to other users; it is now closed to them (mode 0700)";
        case FolderTightening::Failed:
            return "the settings folder " + SettingsFolder() +
                   " is open to other users and could not be closed to them";
        case FolderTightening::Link:
            return "the settings folder " + SettingsFolder() +
                   " is a symbolic link; it is left alone, and no settings are read from it or "
                   "saved into it";
        case FolderTightening::Unchanged:
            break;
    }
    return {};
}

}  // namespace cleavix
