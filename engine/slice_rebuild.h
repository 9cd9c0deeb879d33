#pragma once
// The lost files of a rebuild, worked out from the files at hand: each
// target is a sum of the sources' bytes, each times its factor for that
// target, as rebuild_solver.h finds them. The slice is worked through in
// windows that the memory allows, each source read once per window in
// batches; while the threads multiply one batch in, the next is read. A
// target is written to its file window by window and hashed as it goes,
// and only a target whose bytes hash to its digest is whole.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/status.h"
#include "engine/sha256.h"
#include "platform/file_system.h"

namespace cleavix {

// `length` bytes of the file at `path` from `offset` on, the rest of the
// slice zeros; factors[j] is its share in target j.
struct SliceSource {
    std::string path;
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::vector<std::uint16_t> factors;
};

// A file to make anew at `path`, the first `length` bytes of its sum,
// named `name` to the user.
struct SliceTarget {
    std::string path;
    std::string name;
    std::int64_t length = 0;
    Sha256Digest digest{};
};

struct SliceRebuildLimits {
    // What the windows and the batches read may take; 0 for the default.
    std::int64_t memory = 0;
    int threads = 0;  // 0: the engine's count
};

// Writes every target, or fails with the rebuild's failure (a source
// that cannot be read as long as it was, a target of other bytes than its
// digest), a write failure, or the interruption when `cancelled` is set.
// A target's file may be left behind on failure; it is the caller's.
[[nodiscard]] Status RebuildSlices(FileSystem& files, std::int64_t sliceSize,
                                   const std::vector<SliceSource>& sources,
                                   const std::vector<SliceTarget>& targets,
                                   const std::atomic<bool>& cancelled,
                                   const SliceRebuildLimits& limits = {});

}  // namespace cleavix
