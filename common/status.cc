#include "common/status.h"

namespace cleavix {

void RaiseStatus(NoticeSink& sink, const SettingsRecord& settings, const Status& status,
                 NoticeOwner owner) {
    for (const StatusNotice& notice : status.notices()) {
        switch (notice.kind) {
            case NoticeKind::kError:
                if (notice.detail) {
                    ShowError(sink, settings, notice.text, *notice.detail, owner);
                } else {
                    ShowError(sink, settings, notice.text, owner);
                }
                break;
            case NoticeKind::kAlways:
                if (notice.detail) {
                    sink.ShowWithDetail(NoticeKind::kAlways, owner, notice.text, *notice.detail);
                } else {
                    ShowAlways(sink, notice.text, owner);
                }
                break;
            case NoticeKind::kGuide:
                ShowNotice(sink, settings, notice.text);
                break;
        }
    }
}

}  // namespace cleavix
