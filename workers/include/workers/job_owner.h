#pragma once
// What a running split or join needs from the front end that started it:
// the dialogs and the command-line tool implement it.
//
// Every call comes from the worker thread. A front end with a user-interface
// thread queues each call to that thread and waits until it has been handled
// there, so the worker sees the answer of a message box, and a status text
// is on screen before the job goes on.

#include <string_view>

#include "common/notices.h"

namespace cleavix {

class JobOwner {
  public:
    virtual ~JobOwner() = default;

    // The job's stage, one of the texts in workers/worker_texts.h.
    virtual void ShowStatus(std::string_view text) = 0;

    // The message boxes of the job, owned by the front end's job window.
    virtual NoticeSink& Notices() = 0;

    // The job is over, after its last message box was answered: 0 when it
    // succeeded, 1 when it failed. A split's dialog closes itself once its
    // progress has reached 100 % and this has come; a join's dialog closes
    // on this call.
    virtual void JobEnded(int result) = 0;

    // A join's file, under the name it took in the output folder (an age
    // set's deciphered name, say), just before JobEnded of a join that
    // succeeded. Front ends that name it afterwards take it here.
    virtual void FileJoined(std::string_view name) { (void)name; }
};

}  // namespace cleavix
