#pragma once
// The figures a job dialog shows under its status while the job runs, as
// the tool's progress line gives them: percentage, speed, time left, and
// which piece is being written or read.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/job_record.h"
#include "ui/window/window_system.h"

namespace cleavix {

struct ProgressFigures {
    std::int64_t done = 0;   // bytes moved so far
    std::int64_t total = 0;  // bytes the job moves; 0 when unknown
    // Seconds since the bytes began to move (the archive step before a
    // split moves none of them).
    double elapsedSeconds = 0;
    std::int64_t pieceBytes = 0;  // a full piece's size; 0 when unknown
    std::int64_t pieces = 0;      // the set's pieces; 0 when unknown
};

// What one line of the dialogs' status text holds in the dialog font, in
// the tool's columns (a Japanese character two), in either language.
inline constexpr int kProgressFiguresColumns = 40;

// "45% 12.3 MB/s 残り 0:42 3/10 個目": the rate once half a second has
// passed and bytes moved, the time left with a rate and a total, the piece
// where its size and the count are known; the later parts left out where
// the line would be longer than kProgressFiguresColumns.
std::string ProgressFiguresText(const ProgressFigures& figures);

// For a step whose bytes are not counted (packing or unpacking with an
// archiver that counts none): the time it has taken so far, "経過 1:05".
std::string ElapsedText(double seconds);

// The status line's first line (the job's own status) with the figures on
// the second; the figures replace any the line had.
std::string StatusWithFigures(std::string_view status, std::string_view figures);

// When the job began, and when the bytes of its current step (the status
// line's first line) began to move.
struct FiguresClock {
    std::chrono::steady_clock::time_point jobStart;
    std::chrono::steady_clock::time_point bytesStart;
    std::string step;
    void Start() {
        jobStart = bytesStart = std::chrono::steady_clock::now();
        step.clear();
    }
};

// The progress tick's second half: the figures under the job's status in
// statusControl. pieces 0 counts a split's pieces from its total.
void ShowProgressFigures(WindowSystem& ui, WindowHandle dialog, int statusControl,
                         const JobProgress& progress, FiguresClock& clock, std::int64_t pieceBytes,
                         std::int64_t pieces);

}  // namespace cleavix
