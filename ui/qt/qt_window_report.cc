#include "ui/qt/qt_window_report.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <cstdio>

#include "platform/signal_watch.h"

namespace cleavix {
namespace {

bool gInstalled = false;

// Made on the UI thread when the notifier sees the signal's byte.
void WriteReport(int watch) {
    DrainSignalWatch(watch);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) std::printf("%s\n", widget->windowTitle().toUtf8().constData());
    }
    std::fflush(stdout);
}

}  // namespace

void InstallWindowReport() {
    if (gInstalled) return;
    const int watch = WatchSignal(SIGUSR1);
    if (watch < 0) return;
    gInstalled = true;
    auto* notifier = new QSocketNotifier(watch, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [watch] { WriteReport(watch); });
}

}  // namespace cleavix
