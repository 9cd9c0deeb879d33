#include "ordered_crew.h"

#include <utility>

namespace cleavix::lha {

OrderedCrew::OrderedCrew(int threads, size_t inFlight) : inFlight_(inFlight < 1 ? 1 : inFlight) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

OrderedCrew::~OrderedCrew() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] {
            for (const Slot& s : slots_)
                if (s.started && !s.done) return false;
            return true;
        });
        stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void OrderedCrew::Run(Task task, Report report) {
    if (threads_.empty()) {
        HandBack(0);
        report(task());
        return;
    }
    HandBack(inFlight_ - 1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_.push_back(Slot{std::move(task), std::move(report), Outcome{}, false, false});
    }
    work_.notify_one();
}

void OrderedCrew::Done(Outcome outcome, Report report) {
    if (threads_.empty()) {
        report(outcome);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.push_back(Slot{Task{}, std::move(report), std::move(outcome), true, true});
}

void OrderedCrew::Drain() {
    HandBack(0);
}

void OrderedCrew::HandBack(size_t keep) {
    for (;;) {
        Slot front;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (slots_.empty()) return;
            if (!slots_.front().done) {
                if (slots_.size() <= keep) return;
                finished_.wait(lock, [this] { return slots_.front().done; });
            }
            front = std::move(slots_.front());
            slots_.pop_front();
        }
        // Outside the lock: a report may be slow, and the crew goes on.
        front.report(front.outcome);
    }
}

void OrderedCrew::Work() {
    for (;;) {
        Slot* slot = nullptr;
        Task task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            work_.wait(lock, [&] {
                if (stop_) return true;
                for (Slot& s : slots_)
                    if (!s.started) return true;
                return false;
            });
            if (stop_) return;
            for (Slot& s : slots_) {
                if (s.started) continue;
                s.started = true;
                slot = &s;
                break;
            }
            task = std::move(slot->task);
        }
        Outcome outcome = task();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            slot->outcome = std::move(outcome);
            slot->done = true;
        }
        finished_.notify_all();
    }
}

}  // namespace cleavix::lha
