#include "joined_stream.h"

#include "platform/posix_file_system.h"
#include "platform/terminal_io.h"

namespace cleavix::cli {
namespace {

// As for standard input: a pipe this large takes a whole block per write
// where the reader keeps up; a smaller one (the system's limit) still works.
constexpr int kPipeBytes = 1 << 20;

}  // namespace

std::unique_ptr<WritableFile> OpenJoinedStream(const std::atomic<bool>& stop) {
    // A description of our own on the pipe, non-blocking; else the shared
    // descriptor carries the data, and its first write says what became of
    // the reader.
    if (const int own = ReopenPipeForWriting(kStandardOutput, kPipeBytes); own >= 0)
        return AdoptWritableDescriptor(own, kDefaultFileBufferSize, &stop);
    const int shared = DuplicateDescriptor(kStandardOutput);
    if (shared < 0) return nullptr;
    return AdoptWritableDescriptor(shared, kDefaultFileBufferSize);
}

}  // namespace cleavix::cli
