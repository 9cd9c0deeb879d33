#include "ui/qt/qt_window_report.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>

namespace cleavix {
namespace {

int reportPipe[2] = {-1, -1};

// Only write() is safe in a signal handler; the report itself is made on the
// UI thread when the notifier sees the byte.
void OnReportSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(reportPipe[1], &byte, 1);
}

void WriteReport() {
    char drained[64];
    while (read(reportPipe[0], drained, sizeof drained) > 0) {
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) std::printf("%s\n", widget->windowTitle().toUtf8().constData());
    }
    std::fflush(stdout);
}

}  // namespace

void InstallWindowReport() {
    if (reportPipe[0] >= 0 || pipe2(reportPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(reportPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] { WriteReport(); });
    struct sigaction action = {};
    action.sa_handler = OnReportSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
}

}  // namespace cleavix
