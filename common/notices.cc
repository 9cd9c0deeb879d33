#include "common/notices.h"

namespace cleavix {

namespace {

bool ErrorsShown(const NoticeSink& sink, const SettingsRecord& settings) {
    return sink.ShowsEveryError() || SwitchIsOn(settings.errorNotices);
}

}  // namespace

void ShowNotice(NoticeSink& sink, const SettingsRecord& settings, std::string_view text) {
    if (SwitchIsOn(settings.guideNotices)) sink.Show(NoticeKind::kGuide, NoticeOwner::kJob, text);
}

void ShowError(NoticeSink& sink, const SettingsRecord& settings, std::string_view text,
               NoticeOwner owner) {
    if (ErrorsShown(sink, settings)) sink.Show(NoticeKind::kError, owner, text);
}

void ShowError(NoticeSink& sink, const SettingsRecord& settings, std::string_view text,
               const FailureDetail& detail, NoticeOwner owner) {
    if (ErrorsShown(sink, settings)) sink.ShowWithDetail(NoticeKind::kError, owner, text, detail);
}

void ShowAlways(NoticeSink& sink, std::string_view text, NoticeOwner owner) {
    sink.Show(NoticeKind::kAlways, owner, text);
}

bool AskYesNo(NoticeSink& sink, std::string_view text) {
    return sink.Ask(NoticeOwner::kJob, text);
}

}  // namespace cleavix
