// Runs tasks on a few threads and hands their outcomes back on the caller's
// thread in the order the tasks were given, so that whatever the caller
// tells or counts comes out as a single thread would have it. At most
// `inFlight` tasks are given and not yet handed back, which bounds the
// memory and descriptors they hold.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "lha/outcome.h"

namespace cleavix::lha {

class OrderedCrew {
  public:
    using Task = std::function<Outcome()>;
    using Report = std::function<void(const Outcome&)>;

    // threads 0 runs each task on the caller's thread as it is given.
    OrderedCrew(int threads, size_t inFlight);
    ~OrderedCrew();  // waits for the tasks given, handing back none
    OrderedCrew(const OrderedCrew&) = delete;
    OrderedCrew& operator=(const OrderedCrew&) = delete;

    // Gives a task; `report` receives its outcome on this thread, after the
    // reports of every earlier task. Hands back what is done meanwhile.
    void Run(Task task, Report report);
    // An outcome already known, handed back in its turn.
    void Done(Outcome outcome, Report report);
    // Waits for every task given and hands all back.
    void Drain();

  private:
    struct Slot {
        Task task;
        Report report;
        Outcome outcome;
        bool started = false;
        bool done = false;
    };

    void Work();
    // Hands back the finished slots at the front; with `wait`, waits until
    // no more than `keep` remain.
    void HandBack(size_t keep);

    size_t inFlight_;
    std::deque<Slot> slots_;  // given, not yet handed back, in order
    std::mutex mutex_;
    std::condition_variable work_, finished_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace cleavix::lha
