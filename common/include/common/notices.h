#pragma once
// Message boxes as the engines and workers see them. Each front end (the
// dialogs, the command-line tool, the tests) implements NoticeSink; the gating
// by the settings lives here, once, so every front end gates alike.

#include <string_view>

#include "common/failure_detail.h"
#include "common/settings_record.h"

namespace cleavix {

inline constexpr const char* kCaption = "Cleavix";

enum class NoticeKind {
    kGuide,   // start and end of a job; gated by guideNotices
    kError,   // gated by errorNotices
    kAlways,  // shown whatever the settings say (floppy prompt, missing archiver)
};

// Who owns the box: the running job's dialog, the main window, or nobody.
enum class NoticeOwner { kJob, kMainWindow, kNone };

class NoticeSink {
  public:
    virtual ~NoticeSink() = default;
    // A box with one OK button; returns once it has been answered.
    virtual void Show(NoticeKind kind, NoticeOwner owner, std::string_view text) = 0;
    // The same box for a failure whose file and system reason are known. A
    // front end with no place for them shows the box alone.
    virtual void ShowWithDetail(NoticeKind kind, NoticeOwner owner, std::string_view text,
                                const FailureDetail& detail) {
        (void)detail;
        Show(kind, owner, text);
    }
    // The prompt for another medium, `text` ending with the next-floppy
    // prompt: true once the user says it is in, false when nobody can
    // answer (the job then stops). A box with one OK button by default.
    virtual bool AskForMedium(NoticeOwner owner, std::string_view text) {
        Show(NoticeKind::kAlways, owner, text);
        return true;
    }
    // A Yes/No box with the question icon; true for Yes.
    virtual bool Ask(NoticeOwner owner, std::string_view text) = 0;
    // True for a front end that reports every failure whatever errorNotices
    // says: the switch silences the boxes of the desktop program, and a
    // command that fails without a word would leave its user guessing.
    virtual bool ShowsEveryError() const { return false; }
};

void ShowNotice(NoticeSink& sink, const SettingsRecord& settings, std::string_view text);
void ShowError(NoticeSink& sink, const SettingsRecord& settings, std::string_view text,
               NoticeOwner owner = NoticeOwner::kJob);
// An error notice with the file and the reason behind it.
void ShowError(NoticeSink& sink, const SettingsRecord& settings, std::string_view text,
               const FailureDetail& detail, NoticeOwner owner = NoticeOwner::kJob);
void ShowAlways(NoticeSink& sink, std::string_view text, NoticeOwner owner = NoticeOwner::kJob);
bool AskYesNo(NoticeSink& sink, std::string_view text);

}  // namespace cleavix
