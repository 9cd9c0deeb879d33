#include "ui/progress_figures.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string_view>
#include <vector>

#include "common/progress_text.h"
#include "common/translation.h"
#include "ui/ui_job_owner.h"
#include "workers/split_preview.h"
#include "workers/worker_texts.h"

namespace cleavix {
namespace {

// A translated pattern with its one "%s" filled in.
std::string FillText(const char* pattern, const std::string& value) {
    std::string text = Translate(pattern);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

std::string ProgressFiguresText(const ProgressFigures& figures) {
    const std::int64_t total = figures.total;
    std::int64_t done = std::max<std::int64_t>(figures.done, 0);
    if (total > 0 && done > total) done = total;
    const bool rateKnown = figures.elapsedSeconds >= kMinSecondsForRate && done > 0;
    const double rate = rateKnown ? static_cast<double>(done) / figures.elapsedSeconds : 0;

    std::vector<std::string> parts;
    if (total > 0) parts.push_back(std::to_string(ProgressPercent(done, total)) + "%");
    if (rateKnown) parts.push_back(ProgressMegabytes(static_cast<std::int64_t>(rate)) + " MB/s");
    if (rateKnown && total > 0)
        parts.push_back(
            FillText("残り %s", ProgressClock(static_cast<std::int64_t>(
                                    static_cast<double>(total - done) / rate + 0.999))));
    if (figures.pieceBytes > 0 && figures.pieces > 0) {
        const std::int64_t piece = std::min(done / figures.pieceBytes + 1, figures.pieces);
        parts.push_back(FillNumbers("%d/%d 個目", {piece, figures.pieces}));
    }
    // The parts in the order in which they are given up, as the tool's line
    // gives them up, so that the line never wraps onto a third.
    std::string text;
    for (const std::string& part : parts) {
        if (ProgressColumns(text) + (text.empty() ? 0 : 1) + ProgressColumns(part) >
            kProgressFiguresColumns)
            break;
        text += (text.empty() ? "" : " ") + part;
    }
    return text;
}

std::string ElapsedText(double seconds) {
    return FillText("経過 %s", ProgressClock(static_cast<std::int64_t>(std::max(seconds, 0.0))));
}

void ShowProgressFigures(WindowSystem& ui, WindowHandle dialog, int statusControl,
                         const JobProgress& progress, FiguresClock& clock, std::int64_t pieceBytes,
                         std::int64_t pieces) {
    const auto now = std::chrono::steady_clock::now();
    const std::string status = ui.GetText(dialog, statusControl, 1000);
    const std::string_view step = std::string_view(status).substr(0, status.find('\n'));
    // Each step counts its own bytes from 0: its rate starts with it.
    if (step != clock.step) {
        clock.step = std::string(step);
        clock.bytesStart = now;
    }
    const bool archiveStep = step == kStatusCompressing || step == kStatusExtracting;
    ProgressFigures f;
    f.done = progress.bytesDone.load(std::memory_order_relaxed);
    f.total = progress.totalBytes.load(std::memory_order_relaxed);
    f.elapsedSeconds = std::chrono::duration<double>(now - clock.bytesStart).count();
    std::string figures;
    if (archiveStep && f.total <= 0) {
        // An archiver that counts no bytes: the step's time so far.
        figures = ElapsedText(std::chrono::duration<double>(now - clock.jobStart).count());
    } else if (archiveStep) {
        // The files' bytes going in, or the archive's coming out: no pieces.
        figures = ProgressFiguresText(f);
    } else {
        f.pieceBytes = pieceBytes;
        // A split's count follows its total, which becomes the archive's
        // once the files are packed.
        f.pieces = pieces > 0 ? pieces : SplitPieceCount(f.total, pieceBytes);
        figures = ProgressFiguresText(f);
    }
    const std::string shown = StatusWithFigures(status, figures);
    if (shown != status) ui.SetText(dialog, statusControl, shown);
}

std::string StatusWithFigures(std::string_view status, std::string_view figures) {
    std::string text(status.substr(0, status.find('\n')));
    if (!figures.empty()) {
        text += '\n';
        text += figures;
    }
    return text;
}

}  // namespace cleavix
