#include "ui/split_dialog.h"

#include <algorithm>
#include <optional>

#include "common/media_presets.h"
#include "common/settings_record.h"
#include "common/translation.h"
#include "engine/stored_size.h"
#include "job_start.h"
#include "message_boxes.h"
#include "remembered_choices.h"
#include "resources/resource_ids.h"
#include "settings/settings_text.h"
#include "split_texts.h"
#include "workers/job_door.h"
#include "workers/secret_wipe.h"
#include "workers/split_preview.h"

namespace cleavix {
namespace {

// What the pieces of the listed files will hold: the age stream sealed from
// them where a typed password takes the age cipher, else the files' bytes.
std::int64_t StoredTotal(WindowSystem& ui, const AppState& app, const SplitDialogState& state) {
    JobRequest request;
    request.noPassword = state.noPassword;
    request.cipher = state.cipher;
    if (!state.noPassword) request.keyText = ui.GetText(state.list.dialog, kSplitPasswordField);
    WipeOnExit wipePassword(request.keyText);
    return StoredSplitSize(request, app.settings, state.list.totalBytes);
}

// The preview of a scrambled split its seed's names cannot cover, in
// place of the usual one (whose line of counts already takes both lines of
// the status text in Japanese): what the start would refuse, said before
// it. Empty where the names suffice.
std::string ScrambledLimitPreview(WindowSystem& ui, const AppState& app,
                                  const SplitDialogState& state) {
    const WindowHandle dialog = state.list.dialog;
    if (state.numberedNames || state.pieceSizeKB <= 0) return {};
    const std::string seed = ui.GetText(dialog, kSeedField);
    if (seed.empty() || seed == kNoPasswordOrSeed) return {};
    const std::int64_t pieceBytes = state.pieceSizeKB * 1000;
    const std::int64_t stored = StoredTotal(ui, app, state);
    const ScrambledLimit limit = ScrambledSplitLimit(seed, stored, pieceBytes);
    if (!limit.exceeded) return {};
    std::string text = FillNumbers("分割後のファイル数 %d ： 名前は %d 個まで",
                                   {SplitPieceCount(stored, pieceBytes), limit.allowed});
    if (limit.smallestKB > 0) {
        text += '\n';
        text += FillNumbers("最小の分割サイズ %dKB", {limit.smallestKB});
    }
    return text;
}

void ShowPreview(WindowSystem& ui, const AppState& app, SplitDialogState& state) {
    const WindowHandle dialog = state.list.dialog;
    const bool anyListed = ui.ListCount(dialog, kSplitFileList) > 0;
    std::string preview = anyListed ? ScrambledLimitPreview(ui, app, state) : std::string();
    if (preview.empty()) {
        preview = SizePreviewText(state.list.totalBytes, StoredTotal(ui, app, state),
                                  state.pieceSizeKB, anyListed);
    }
    ui.SetText(dialog, kSplitStatusText, preview);
}

// A typed seed or a switch of the names shows the seed's limit at once; the
// running job's status is left alone, as is the waiting text of an empty
// list.
void RefreshPreview(WindowSystem& ui, AppState& app, SplitDialogState& state) {
    const WindowHandle dialog = state.list.dialog;
    if (DialogJobRuns(app, dialog) || ui.ListCount(dialog, kSplitFileList) == 0) return;
    // The size typed so far, as the start would read it.
    const std::string sizeText = ui.GetText(dialog, kPieceSizeField);
    if (!sizeText.empty()) state.pieceSizeKB = LeadingNumber(sizeText);
    ShowPreview(ui, app, state);
}

void PressAdd(WindowSystem& ui, AppState& app, SplitDialogState& state) {
    bool added = false;
    const std::vector<std::string> chosen =
        ui.OpenFilesDialog(state.list.dialog, {"全てのファイル(*.*)", "*.*"});
    for (const std::string& path : chosen)
        added = AddFile(ui, *app.files, state.list, path) || added;
    if (!chosen.empty()) RememberFolderOf(ui, app, chosen.front());
    if (added) ShowPreview(ui, app, state);
}

void PressRemove(WindowSystem& ui, AppState& app, SplitDialogState& state) {
    const int selected = ui.ListSelection(state.list.dialog, kSplitFileList);
    if (selected >= 0) ui.ListDelete(state.list.dialog, kSplitFileList, selected);
    RecountTotal(ui, *app.files, state.list);
    ShowPreview(ui, app, state);
}

void ShowPasswordSwitch(WindowSystem& ui, const SplitDialogState& state) {
    const WindowHandle dialog = state.list.dialog;
    ui.SetText(dialog, kPasswordButton, state.noPassword ? kPasswordOff : kPasswordOn);
    // The cipher means something only for a password.
    ui.SetEnabled(dialog, kCipherButton, !state.noPassword);
}

void ShowCipher(WindowSystem& ui, const SplitDialogState& state) {
    ui.SetText(state.list.dialog, kCipherButton,
               state.cipher == Cipher::kAge ? kCipherAgeText : kCipherKeystreamText);
}

void FlipPassword(WindowSystem& ui, SplitDialogState& state) {
    state.noPassword = !state.noPassword;
    if (state.noPassword) ui.SetText(state.list.dialog, kSplitPasswordField, kNoPasswordOrSeed);
    ShowPasswordSwitch(ui, state);
}

void FlipCipher(WindowSystem& ui, SplitDialogState& state) {
    if (state.noPassword) return;
    state.cipher = state.cipher == Cipher::kAge ? Cipher::kKeystream : Cipher::kAge;
    ShowCipher(ui, state);
}

void FlipScramble(WindowSystem& ui, SplitDialogState& state) {
    const WindowHandle dialog = state.list.dialog;
    state.numberedNames = !state.numberedNames;
    if (state.numberedNames) {
        ui.SetText(dialog, kScrambleButton, kNamesOff);
        ui.SetText(dialog, kSeedField, kNoPasswordOrSeed);
    } else {
        ui.SetText(dialog, kScrambleButton, kNamesOn);
    }
}

void ShowDestination(WindowSystem& ui, const SplitDialogState& state) {
    std::string text;
    if (state.destination == Destination::kFloppyRoot)
        text = kFloppyText;
    else if (!state.otherFolder.empty())
        text = state.otherFolder;  // the path, as the user's own, untranslated
    else
        text = kSameFolderText;
    ui.SetText(state.list.dialog, kDestinationButton, text);
}

// The button goes round the files' own folder, the floppy and the folder
// chosen with the browse button (once one has been).
void FlipDestination(WindowSystem& ui, SplitDialogState& state) {
    if (state.destination == Destination::kFloppyRoot) {
        state.destination = Destination::kWorkDir;
        if (state.otherFolder.empty()) state.otherFolder = state.chosenFolder;
    } else if (state.otherFolder.empty()) {
        state.destination = Destination::kFloppyRoot;
    } else {
        state.chosenFolder = state.otherFolder;
        state.otherFolder.clear();
    }
    ShowDestination(ui, state);
}

void BrowseDestination(WindowSystem& ui, AppState& app, SplitDialogState& state) {
    std::optional<std::string> folder = ui.ChooseFolder(state.list.dialog);
    if (!folder || folder->empty()) return;
    if (folder->back() != '/') folder->push_back('/');
    state.destination = Destination::kWorkDir;
    state.otherFolder = *folder;
    state.chosenFolder = *folder;
    ShowDestination(ui, state);
    RememberFolderOf(ui, app, *folder);
}

// This split's recovery volumes from their field: a count from 0 to the
// pieces holding data, which is known before the start only where no
// archive is made. Nothing when the field is refused, said in a box.
std::optional<std::int64_t> ReadRecoveryField(WindowSystem& ui, AppState& app,
                                              const SplitDialogState& state,
                                              const JobChoices& choices) {
    const WindowHandle dialog = state.list.dialog;
    const std::string text = ui.GetText(dialog, kSplitRecoveryField, kRecoveryVolumesWidth + 1);
    const std::optional<std::int64_t> count =
        text.empty() ? std::optional<std::int64_t>(0) : ParseRecoveryVolumes(text);
    if (!count) {
        ShowMessage(ui, dialog, kBadSplitRecoveryVolumes);
        return std::nullopt;
    }
    const bool archived = choices.files.size() > 1 || SwitchIsOn(app.settings.compressAlways);
    if (*count == 0 || archived || choices.pieceSize <= 0) return count;
    const std::int64_t total = StoredTotal(ui, app, state);
    const std::int64_t pieces = std::max<std::int64_t>(
        1, total / choices.pieceSize + (total % choices.pieceSize != 0 ? 1 : 0));
    if (*count > pieces) {
        ShowMessage(ui, dialog, FillNumbers(kRecoveryOverPieces, {pieces}));
        return std::nullopt;
    }
    return count;
}

// The dialog opens with the choices the last split started with: its size,
// its place for the pieces (a chosen folder only while it is one), its
// switches and cipher, and its recovery volumes (else the settings' count).
// The password and the seed are never kept: their fields open empty when
// their switch is on, to be typed again.
void ApplyRememberedChoices(WindowSystem& ui, AppState& app, SplitDialogState& state) {
    const WindowHandle dialog = state.list.dialog;
    const DeskChoices& kept = app.choices;
    if (kept.pieceSizeKB > 0) {
        state.pieceSizeKB = kept.pieceSizeKB;
        ui.SetText(dialog, kPieceSizeField, std::to_string(kept.pieceSizeKB));
    }
    if (!kept.piecesFolder.empty() && app.files->Stat(kept.piecesFolder).isDirectory)
        state.chosenFolder = kept.piecesFolder;
    if (kept.destination == PieceDestination::kFloppyRoot)
        state.destination = Destination::kFloppyRoot;
    else if (kept.destination == PieceDestination::kChosenFolder)
        state.otherFolder = state.chosenFolder;
    ShowDestination(ui, state);
    state.cipher = kept.cipher;
    ShowCipher(ui, state);
    if (kept.encrypt) {
        state.noPassword = false;
        ui.SetText(dialog, kSplitPasswordField, "");
    }
    ShowPasswordSwitch(ui, state);
    if (kept.scrambledNames) {
        state.numberedNames = false;
        ui.SetText(dialog, kScrambleButton, kNamesOn);
        ui.SetText(dialog, kSeedField, "");
    }
    ui.SetText(dialog, kSplitRecoveryField,
               std::to_string(kept.recoveryVolumes.value_or(app.settings.recoveryVolumes)));
}

// What a split started with, for the next opening.
void KeepSplitChoices(AppState& app, const SplitDialogState& state, const JobChoices& choices) {
    DeskChoices& kept = app.choices;
    kept.pieceSizeKB = state.pieceSizeKB;
    if (state.destination == Destination::kFloppyRoot)
        kept.destination = PieceDestination::kFloppyRoot;
    else if (!state.otherFolder.empty())
        kept.destination = PieceDestination::kChosenFolder;
    else
        kept.destination = PieceDestination::kSourceFolder;
    kept.piecesFolder = state.otherFolder.empty() ? state.chosenFolder : state.otherFolder;
    kept.encrypt = !state.noPassword;
    kept.scrambledNames = !state.numberedNames;
    kept.cipher = state.cipher;
    kept.recoveryVolumes = choices.recovery.value;
    KeepRememberedChoices(app);
}

void TurnPage(WindowSystem& ui, SplitDialogState& state, bool forward) {
    int& page = state.splitPage;
    page = forward ? (page == kSplitPages ? 1 : page + 1) : (page == 1 ? kSplitPages : page - 1);
    ui.SetText(state.list.dialog, kSplitNavigatorText, SplitNavigatorText(page, forward));
}

// After the job: a split that succeeded closes its dialog, whatever the bar
// showed (a file of 0 bytes never moves it); after a failure the dialog
// stays for another try.
void SplitEnded(WindowSystem& ui, WindowHandle dialog, int result) {
    ui.KillTimer(dialog, kProgressTimer);
    if (result != 0) return;
    ui.SetProgress(dialog, kSplitProgressBar, 100);
    ui.EndDialog(dialog, 0);
}

}  // namespace

std::string_view SplitNavigatorText(int page, bool forward) {
    if (page < 1 || page > kSplitPages) return {};
    if (forward && page == 1) return kSplitPage1Forward;
    if (forward && page == 2) return kSplitPage2Forward;
    return kSplitPagesBack[page - 1];
}

std::int64_t LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The value is a size in KB: kept where it still converts to bytes, so
    // an absurd number typed never wraps around into another size.
    constexpr std::int64_t kLargestKB = INT64_MAX / 1000;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLargestKB) {
            value = kLargestKB;
            break;
        }
    }
    return negative ? -value : value;
}

std::int64_t MediaPresetKB(int command) {
    const MediaPreset* preset = FindMediaByCommand(command);
    return preset ? preset->pieceSizeKB : 0;
}

void RunSplitDialog(WindowSystem& ui, AppState& app, WindowHandle owner) {
    SplitDialogState state;
    WindowEvents events;
    events.opened = [&](WindowHandle dialog) {
        state.list.dialog = dialog;
        OpenSplitDialog(ui, app, state);
    };
    events.command = [&](WindowHandle, int command) {
        SplitDialogCommand(ui, app, state, command);
    };
    events.dropped = [&](WindowHandle, const std::vector<std::string>& paths) {
        SplitDialogDrop(ui, app, state, paths);
    };
    events.fieldLeft = [&](WindowHandle, int control) {
        SplitDialogFieldLeft(ui, app, state, control);
    };
    events.timer = [&](WindowHandle, int timer) {
        if (timer == kProgressTimer) SplitProgressTick(ui, app, state);
    };
    events.closing = [&](WindowHandle dialog) {
        return DialogFrameClose(ui, app, dialog, kSplitStatusText);
    };
    ui.RunModalDialog(kSplitDialog, owner, events);
}

void OpenSplitDialog(WindowSystem& ui, AppState& app, SplitDialogState& state) {
    const WindowHandle dialog = state.list.dialog;
    state.noPassword = true;
    state.numberedNames = true;
    state.cipher = Cipher::kAge;
    state.destination = Destination::kWorkDir;
    state.otherFolder.clear();
    state.chosenFolder.clear();
    state.pieceSizeKB = 0;
    state.list.totalBytes = 0;
    state.splitPage = 1;
    ui.SetText(dialog, kDestinationButton, kSameFolderText);
    ui.SetText(dialog, kSplitPasswordField, kNoPasswordOrSeed);
    ui.SetText(dialog, kSeedField, kNoPasswordOrSeed);
    ui.SetText(dialog, kSplitNavigatorText, kSplitOpeningGuide);
    LoadRememberedChoices(ui, app);
    ApplyRememberedChoices(ui, app, state);
    if (app.launch.state == kLaunchDropped) {
        if (app.launch.dropped.empty()) app.launch.dropped.push_back(app.launch.path);
        for (const std::string& path : app.launch.dropped)
            AddDroppedPath(ui, *app.files, state.list, path);
        app.launch.dropped.clear();
        app.launch.state = kLaunchNone;
        ShowPreview(ui, app, state);
    } else if (app.launch.state == kLaunchSplit) {
        AddCommandLinePaths(ui, *app.files, state.list, app.launch.arguments);
        ui.SetText(dialog, kSplitStatusText, TotalSizeText(state.list.totalBytes));
        app.launch.state = kLaunchNone;
    }
}

void SplitDialogCommand(WindowSystem& ui, AppState& app, SplitDialogState& state, int command) {
    const WindowHandle dialog = state.list.dialog;
    if (MediaPresetKB(command) != 0) {
        ApplyMediaPreset(ui, app, state, command);
        return;
    }
    switch (command) {
        case kSplitAddButton:
            PressAdd(ui, app, state);
            break;
        case kSplitRemoveButton:
            PressRemove(ui, app, state);
            break;
        case kMediaButton:
            ui.PopupMenu(dialog, kMediaMenu, 0);
            break;
        // The cipher and the password decide what the pieces hold.
        case kPasswordButton:
            FlipPassword(ui, state);
            RefreshPreview(ui, app, state);
            break;
        case kCipherButton:
            FlipCipher(ui, state);
            RefreshPreview(ui, app, state);
            break;
        case kScrambleButton:
            FlipScramble(ui, state);
            RefreshPreview(ui, app, state);
            break;
        case kDestinationButton:
            FlipDestination(ui, state);
            break;
        case kDestinationBrowseButton:
            BrowseDestination(ui, app, state);
            break;
        case kSplitBackButton:
            TurnPage(ui, state, false);
            break;
        case kSplitForwardButton:
            TurnPage(ui, state, true);
            break;
        case kSplitStartButton:
            StartSplit(ui, app, state);
            break;
        case kSplitCancelButton:
            CancelDialog(ui, app, dialog, kSplitStatusText);
            break;
        default:
            break;
    }
}

void SplitDialogDrop(WindowSystem& ui, AppState& app, SplitDialogState& state,
                     const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    for (const std::string& path : paths) AddDroppedPath(ui, *app.files, state.list, path);
    ShowPreview(ui, app, state);
}

void SplitDialogFieldLeft(WindowSystem& ui, AppState& app, SplitDialogState& state, int control) {
    // A password typed or emptied changes what the pieces hold.
    if (control == kSeedField || control == kSplitPasswordField) RefreshPreview(ui, app, state);
}

void ApplyMediaPreset(WindowSystem& ui, const AppState& app, SplitDialogState& state, int command) {
    const std::int64_t kb = MediaPresetKB(command);
    ui.SetText(state.list.dialog, kPieceSizeField, std::to_string(kb));
    state.pieceSizeKB = kb;
    if (state.list.totalBytes != 0) ShowPreview(ui, app, state);
}

int StartSplit(WindowSystem& ui, AppState& app, SplitDialogState& state) {
    const WindowHandle dialog = state.list.dialog;
    // The size field is the one source of the piece size: every start reads
    // it. An empty field reads as 0, no size.
    const std::string sizeText = ui.GetText(dialog, kPieceSizeField);
    JobChoices choices;
    const std::int64_t sizeKB = LeadingNumber(sizeText);
    choices.pieceSize = sizeKB * 1000;
    choices.destination = state.destination;
    if (state.destination == Destination::kWorkDir) choices.outputDir = state.otherFolder;
    choices.noPassword = state.noPassword;
    choices.cipher = state.cipher;
    if (!state.noPassword) choices.password = ui.GetText(dialog, kSplitPasswordField);
    choices.numberedNames = state.numberedNames;
    if (!state.numberedNames) choices.seed = ui.GetText(dialog, kSeedField);
    choices.files = ListedPaths(ui, state.list);
    // The recovery volumes as the field gives them for this split (the
    // settings' count unless changed), for a floppy split too, where each
    // volume goes onto a disk of its own after the last piece.
    if (!choices.files.empty()) {
        const std::optional<std::int64_t> volumes = ReadRecoveryField(ui, app, state, choices);
        if (!volumes) return 1;
        choices.recovery.value = *volumes;
    }
    const JobStart start =
        StartDialogJob(ui, app, dialog, choices, kSplitStatusText,
                       [&ui, dialog](int result) { SplitEnded(ui, dialog, result); });
    if (!sizeText.empty()) state.pieceSizeKB = start.pieceSizeKB;
    if (start.pieceSizeKB != sizeKB)
        ui.SetText(dialog, kPieceSizeField, std::to_string(start.pieceSizeKB));
    switch (start.status) {
        case JobStartStatus::kNoPieceSize:
            ShowMessage(ui, dialog, kNoPieceSize);
            return 1;
        case JobStartStatus::kNoFiles:
            ShowMessage(ui, dialog, kNoFilesListed);
            return 1;
        case JobStartStatus::kSizeDeclined:
            return 1;
        case JobStartStatus::kStillRunning:
        case JobStartStatus::kNotAdmitted:
            RecountTotal(ui, *app.files, state.list);
            return 1;
        case JobStartStatus::kStarted:
            break;
    }
    RecountTotal(ui, *app.files, state.list);
    KeepSplitChoices(app, state, choices);
    state.jobPieceBytes = choices.pieceSize;
    state.jobClock.Start();
    ui.SetProgress(dialog, kSplitProgressBar, 0);
    ui.SetTimer(dialog, kProgressTimer, kProgressPeriodMs);
    return 0;
}

void SplitProgressTick(WindowSystem& ui, AppState& app, SplitDialogState& state) {
    ui.SetProgress(state.list.dialog, kSplitProgressBar,
                   ProgressPercent(app.progress.bytesDone, app.progress.totalBytes));
    ShowProgressFigures(ui, state.list.dialog, kSplitStatusText, app.progress, state.jobClock,
                        state.jobPieceBytes, 0);
}

}  // namespace cleavix
