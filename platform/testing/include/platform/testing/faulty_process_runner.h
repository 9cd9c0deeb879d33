#pragma once
// A process runner that passes every start to another one, or, when armed,
// refuses the start with a chosen errno or reports a chosen exit without
// running anything. It keeps every spec it was given, so a test sees what
// would have run, where and how.

#include <optional>
#include <vector>

#include "platform/process_runner.h"

namespace cleavix {

class FaultyProcessRunner : public ProcessRunner {
  public:
    explicit FaultyProcessRunner(ProcessRunner& inner) : inner_(inner) {}

    // Every later start fails with `error`, as posix_spawn reports it.
    void RefuseStarts(int error) { refusal_ = error; }
    // Every later start "runs" and ends with `exit`, and nothing is started.
    void EndStartsWith(const ProcessExit& exit) { fakeExit_ = exit; }

    const std::vector<ProcessSpec>& Started() const { return started_; }

    ProcessStart Start(const ProcessSpec& spec) override;
    ProcessExit Wait(int id) override;
    int EndWatch(int id) override;
    std::optional<ProcessExit> TakeExit(int id, int watch) override;

  private:
    // The ids of the starts that ran nothing lie below every real one.
    static constexpr int kFakeId = -2;

    ProcessRunner& inner_;
    std::optional<int> refusal_;
    std::optional<ProcessExit> fakeExit_;
    std::vector<ProcessSpec> started_;
};

}  // namespace cleavix
