#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/signal_watch.h"

namespace cleavix {
namespace {

int gWatchPipe[2] = {-1, -1};

void OnWatchedSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(gWatchPipe[1], &byte, 1);
}

}  // namespace

int WatchSignal(int signal) {
    if (gWatchPipe[0] >= 0) return gWatchPipe[0];
    if (pipe2(gWatchPipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    struct sigaction action = {};
    action.sa_handler = OnWatchedSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
    return gWatchPipe[0];
}

void DrainSignalWatch(int watch) {
    char drained[64];
    while (read(watch, drained, sizeof drained) > 0) {
    }
}

}  // namespace cleavix
