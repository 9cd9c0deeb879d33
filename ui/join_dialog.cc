#include "ui/join_dialog.h"

#include <cerrno>
#include <optional>

#include "common/path_helpers.h"
#include "engine/messages.h"
#include "job_start.h"
#include "launch.h"
#include "message_boxes.h"
#include "remembered_choices.h"
#include "resources/resource_ids.h"
#include "ui/progress_timer.h"
#include "workers/set_preview.h"
#include "workers/worker_texts.h"

namespace cleavix {
namespace {

constexpr std::string_view kJoinOpeningGuide =
    "■ファイル名■\n分割するファイルのファイル名を入力して下さい。\n"
    "ただし、『参照』ボタンを利用した方が簡単かつ確実です。";
constexpr std::string_view kJoinPages[2] = {
    "■ファイル名■\nファイルの分割時に作成された設定ファイル(info.set)"
    "のファイル名を入力して下さい。\n"
    "ただし、『参照』ボタンを利用した方が簡単かつ確実です。",
    "■パスワード■\nもし、パスワードにより暗号化された分割済みファイルを結合する場合、パスワードを入"
    "力して下さい。\nなお初めての方は『注意』を押して注意する点を確認しておいてください。",
};
// What the join checks and what it leaves, so that a user who has known
// the password to go unchecked learns that a set with a checksum file has it
// checked, and what a failure or a deletion does to the set; and what each
// kind of encrypted set protects, so that nobody takes the compatible
// keystream for protection.
constexpr std::string_view kCaution =
    "結合の前に、次のことを確かめます。\n"
    "・チェックサムファイル info.sha256 があれば、ファイルを作ったり削除したりする前に、\n"
    "　分割ファイル1個ごとの大きさを確かめ、結合しながらSHA-256を確かめます。\n"
    "・暗号化されたセットでは、パスワードが合っているかを確かめます。\n"
    "・壊れたり無くなったりした分割ファイルは、回復ボリューム(info.vol00+01.par2など)があれば、\n"
    "　ほかのソフトを使わずにCleavix自身が復元します。\n"
    "結合に失敗したときは、作りかけのファイルを残さず、分割ファイルはすべて残します。\n"
    "削除を選んだときに削除するのは、このセットのファイルのうち、\n"
    "内容がinfo.sha256に記録されたとおりのものだけです。\n"
    "暗号化されたセットが守るもの：\n"
    "・標準 (age)：中身を本物の暗号で守ります。分割ファイルをそのまま結合したものは\n"
    "　ageの暗号ファイルで、ageに対応したどのソフトでも開けます。\n"
    "・互換：古いCleavixでも結合できるよう軽く隠すだけで、中身を守るものではありません。\n"
    "どちらも、分割ファイルの数と大きさ、元のファイルの長さは隠しません。\n"
    "なお、info.sha256の無いセットでは、パスワードが合っているかは確かめられません。\n"
    "十分パスワードが合っていることを確認したうえで『 結合開始 』ボタンを押してください。";

// A set the join cannot write beside (a read-only disc, a shared folder
// without write access) joins into a folder the user picks.
constexpr std::string_view kChooseOutputFolder =
    "このフォルダには書き込めません。\n結合したファイルを保存するフォルダを選んでください。";

constexpr std::string_view kKeepAgeEncryptedQuestion =
    "この分割ファイルは age 形式で暗号化されています。\n"
    "パスワードなしで、暗号化したまま結合しますか？";

constexpr std::string_view kJoinedNameTaken =
    "結合したファイルと同じ名前のファイルがあります。\n結合したファイルを保存する別のフォルダを選ん"
    "でください。";

// The folder for the joined file when the set's own folder cannot take
// it: the user's choice, with its final '/'. Empty when it can, nothing
// when the user cancelled.
std::optional<std::string> OutputFolderFor(WindowSystem& ui, AppState& app, WindowHandle dialog,
                                           const std::string& setFolder) {
    const IoStatus writable = app.files->CheckWriteAccess(setFolder);
    // A folder that is not there is the join's to report.
    if (writable.ok() ||
        (writable.error != EACCES && writable.error != EROFS && writable.error != EPERM)) {
        return std::string();
    }
    ShowMessage(ui, dialog,
                TextWithDetail(kChooseOutputFolder, FailureDetail{setFolder, writable.error}));
    std::optional<std::string> folder = ui.ChooseFolder(dialog);
    if (folder && (folder->empty() || folder->back() != '/')) folder->push_back('/');
    return folder;
}

// A name the user already has in the output folder is never overwritten:
// the user picks another folder, until one does not hold it. False when
// the user cancelled.
bool FolderTakesJoinedName(WindowSystem& ui, AppState& app, const JoinDialogState& state,
                           JobChoices& choices) {
    // An age set joined with its password makes the file it deciphers into.
    const bool deciphers = state.setAgeStream && !choices.keepEncrypted;
    const std::string& name = deciphers ? state.setDecipheredName : state.setJoinedName;
    if (name.empty()) return true;
    for (;;) {
        const std::string folder =
            choices.outputDir.empty() ? DirectoryPart(choices.setFile) : choices.outputDir;
        if (!app.files->Stat(folder + name).exists()) return true;
        ShowMessage(ui, state.dialog,
                    TextWithDetail(kJoinedNameTaken, FailureDetail{folder + name, EEXIST}));
        std::optional<std::string> chosen = ui.ChooseFolder(state.dialog);
        if (!chosen || chosen->empty()) return false;
        if (chosen->back() != '/') chosen->push_back('/');
        choices.outputDir = *chosen;
    }
}

// A path field holds a whole path, however long the file system allows.
constexpr std::size_t kPathFieldRead = kPathCapacity - 1;

void TakeSetFile(WindowSystem& ui, AppState& app, JoinDialogState& state, const std::string& path) {
    ui.SetText(state.dialog, kSetPathField, path);
    state.loadedPath = ui.GetText(state.dialog, kSetPathField, kPathFieldRead);
    state.loadedOk = LoadSetForJoin(ui, app, state, path);
}

void BrowseOutputFolder(WindowSystem& ui, JoinDialogState& state) {
    const std::optional<std::string> folder = ui.ChooseFolder(state.dialog);
    if (folder && !folder->empty()) ui.SetText(state.dialog, kJoinOutputField, *folder);
}

void PressBrowse(WindowSystem& ui, AppState& app, JoinDialogState& state) {
    // The self-join batch names its set as well as a set file does.
    const auto path = ui.OpenFileDialog(state.dialog, {"info ファイル(*.set)", "*.set auto.bat"});
    if (!path) return;
    RememberFolderOf(ui, app, *path);
    TakeSetFile(ui, app, state, *path);
}

// A join that succeeded closes its dialog; after a failure (a wrong
// password, a missing piece) the dialog stays with the set and the
// password as they were, to be put right and started again.
void JoinEnded(WindowSystem& ui, WindowHandle dialog, int result) {
    ui.KillTimer(dialog, kProgressTimer);
    if (result != 0) return;
    ui.SetProgress(dialog, kJoinProgressBar, 100);
    ui.EndDialog(dialog, 0);
}

}  // namespace

std::string_view JoinNavigatorText(int page) {
    return page == 1 || page == 2 ? kJoinPages[page - 1] : std::string_view();
}

void RunJoinDialog(WindowSystem& ui, AppState& app, WindowHandle owner) {
    JoinDialogState state;
    WindowEvents events;
    events.opened = [&](WindowHandle dialog) {
        state.dialog = dialog;
        OpenJoinDialog(ui, app, state);
    };
    events.command = [&](WindowHandle, int command) { JoinDialogCommand(ui, app, state, command); };
    events.dropped = [&](WindowHandle, const std::vector<std::string>& paths) {
        JoinDialogDrop(ui, app, state, paths);
    };
    events.timer = [&](WindowHandle, int timer) {
        if (timer == kProgressTimer) JoinProgressTick(ui, app, state);
    };
    events.fieldLeft = [&](WindowHandle, int control) {
        if (control == kSetPathField) (void)LoadTypedSet(ui, app, state, false);
    };
    events.closing = [&](WindowHandle dialog) {
        return DialogFrameClose(ui, app, dialog, kJoinStatusText);
    };
    ui.RunModalDialog(kJoinDialog, owner, events);
}

void OpenJoinDialog(WindowSystem& ui, AppState& app, JoinDialogState& state) {
    state.joinPage = 1;
    ui.SetText(state.dialog, kJoinNavigatorText, kJoinOpeningGuide);
    // The output folder the last join was given, while it is still a folder.
    LoadRememberedChoices(ui, app);
    const std::string& kept = app.choices.joinOutputFolder;
    if (!kept.empty() && app.files->Stat(kept).isDirectory)
        ui.SetText(state.dialog, kJoinOutputField, kept);
    if (app.launch.state != kLaunchNone) {
        const std::string path = app.launch.path;
        app.launch.state = kLaunchNone;
        TakeSetFile(ui, app, state, path);
    }
}

void JoinDialogCommand(WindowSystem& ui, AppState& app, JoinDialogState& state, int command) {
    switch (command) {
        case kBrowseButton:
            PressBrowse(ui, app, state);
            break;
        case kJoinOutputBrowseButton:
            BrowseOutputFolder(ui, state);
            break;
        case kJoinStartButton:
            StartJoin(ui, app, state);
            break;
        case kJoinCancelButton:
            CancelDialog(ui, app, state.dialog, kJoinStatusText);
            break;
        case kCautionButton:
            ShowMessage(ui, state.dialog, kCaution);
            break;
        case kJoinForwardButton:
        case kJoinBackButton:
            state.joinPage = state.joinPage == 1 ? 2 : 1;
            ui.SetText(state.dialog, kJoinNavigatorText, JoinNavigatorText(state.joinPage));
            break;
        default:
            break;
    }
}

void JoinDialogDrop(WindowSystem& ui, AppState& app, JoinDialogState& state,
                    const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    const std::string name = BaseName(paths.front());
    if (name != kSetFileName && name != kBatchFileName) return;
    TakeSetFile(ui, app, state, paths.front());
}

bool LoadSetForJoin(WindowSystem& ui, AppState& app, JoinDialogState& state,
                    const std::string& path) {
    const SetPreview set = PreviewSet(*app.files, path);
    switch (set.status) {
        case SetReadStatus::kCannotOpen:
            ShowErrorMessage(ui, app.settings, kNoWindow, kMsgCannotOpen,
                             FailureDetail{path, set.error});
            return false;
        case SetReadStatus::kReadError:
            ShowErrorMessage(ui, app.settings, kNoWindow, kMsgReadError,
                             FailureDetail{path, set.error});
            return false;
        case SetReadStatus::kCloseError:
            ShowErrorMessage(ui, app.settings, state.dialog, kMsgCannotClose,
                             FailureDetail{path, set.error});
            return false;
        case SetReadStatus::kRead:
        case SetReadStatus::kMalformed:  // the join itself refuses it
            break;
    }
    // A set stored as an age file is plain in its set file's terms, yet
    // deciphered with a password.
    ui.SetReadOnly(state.dialog, kJoinPasswordField, set.noPassword && !set.ageStream);
    state.setPieces = set.pieces;
    state.setJoinedName = set.joinedName;
    state.setAgeStream = set.ageStream;
    state.setDecipheredName = set.decipheredName;
    state.setPieceBytes = set.pieceBytes;
    return true;
}

bool LoadTypedSet(WindowSystem& ui, AppState& app, JoinDialogState& state, bool retryFailed) {
    const std::string path = ui.GetText(state.dialog, kSetPathField, kPathFieldRead);
    // An empty field names nothing yet, and the join says so. The same text
    // is not read again while the keyboard moves about, so its failure is
    // said once; a start tries a failed one again (the disc may be in now).
    if (path.empty()) return true;
    if (path == state.loadedPath && (state.loadedOk || !retryFailed)) return state.loadedOk;
    state.loadedPath = path;
    state.loadedOk = LoadSetForJoin(ui, app, state, path);
    return state.loadedOk;
}

int StartJoin(WindowSystem& ui, AppState& app, JoinDialogState& state) {
    // A typed path counts as a browsed one: its password lock is set before
    // the password is taken, and a set file that cannot be read starts
    // nothing, its failure said once.
    if (!LoadTypedSet(ui, app, state, true)) return 1;
    JobChoices choices;
    choices.kind = JobKind::kJoin;
    choices.setFile = ui.GetText(state.dialog, kSetPathField, kPathFieldRead);
    choices.password = ui.GetText(state.dialog, kJoinPasswordField);
    const WindowHandle dialog = state.dialog;
    // An age set deciphers only with its password; without one the user
    // may still take the age file as it is, which any age tool opens later.
    if (state.setAgeStream && choices.password.empty()) {
        if (ui.MessageBox(dialog, kCaption, kKeepAgeEncryptedQuestion, MessageButtons::kYesNo) !=
            MessageAnswer::kYes) {
            return 1;
        }
        choices.keepEncrypted = true;
    }
    // A folder typed or chosen is the user's own: the join reports what
    // keeps it from writing there. The set's folder may be a disc.
    std::string typedFolder = ui.GetText(dialog, kJoinOutputField, kPathFieldRead);
    if (!typedFolder.empty()) {
        if (typedFolder.back() != '/') typedFolder.push_back('/');
        choices.outputDir = typedFolder;
    } else {
        const std::optional<std::string> outputDir =
            OutputFolderFor(ui, app, dialog, DirectoryPart(choices.setFile));
        if (!outputDir) return 1;  // no folder chosen: nothing starts
        choices.outputDir = *outputDir;
    }
    if (!FolderTakesJoinedName(ui, app, state, choices)) return 1;
    // The total is counted again at the start: a job already running keeps
    // measuring against the total it started with.
    if (StartDialogJob(ui, app, dialog, choices, kJoinStatusText, [&ui, dialog](int result) {
            JoinEnded(ui, dialog, result);
        }).status != JobStartStatus::kStarted) {
        return 1;
    }
    // The folder typed or browsed for is the one offered next time; one
    // asked for because the set's own could not be written is not.
    app.choices.joinOutputFolder = typedFolder;
    KeepRememberedChoices(app);
    ui.SetText(dialog, kJoinStatusText, kStatusJoining);
    // A set loaded during the job changes none of its figures.
    state.jobPieces = state.setPieces;
    state.jobPieceBytes = state.setPieceBytes;
    state.jobClock.Start();
    ui.SetProgress(dialog, kJoinProgressBar, 0);
    ui.SetTimer(dialog, kProgressTimer, kProgressPeriodMs);
    return 0;
}

void JoinProgressTick(WindowSystem& ui, AppState& app, JoinDialogState& state) {
    const int percent = ProgressPercent(app.progress.bytesDone, app.progress.totalBytes);
    ui.SetProgress(state.dialog, kJoinProgressBar, percent);
    ShowProgressFigures(ui, state.dialog, kJoinStatusText, app.progress, state.jobClock,
                        state.jobPieceBytes, state.jobPieces);
    if (percent == 100) ui.KillTimer(state.dialog, kProgressTimer);
}

}  // namespace cleavix
