#include "platform/testing/faulty_process_runner.h"

namespace cleavix {

ProcessStart FaultyProcessRunner::Start(const ProcessSpec& spec) {
    started_.push_back(spec);
    if (refusal_) return {-1, *refusal_};
    if (fakeExit_) return {kFakeId, 0};
    return inner_.Start(spec);
}

ProcessExit FaultyProcessRunner::Wait(int id) {
    return id == kFakeId && fakeExit_ ? *fakeExit_ : inner_.Wait(id);
}

int FaultyProcessRunner::EndWatch(int id) {
    return id == kFakeId ? -1 : inner_.EndWatch(id);
}

std::optional<ProcessExit> FaultyProcessRunner::TakeExit(int id, int watch) {
    if (id == kFakeId && fakeExit_) return *fakeExit_;
    return inner_.TakeExit(id, watch);
}

}  // namespace cleavix
