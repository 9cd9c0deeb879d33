#include "read_up_to.h"

namespace cleavix {

ReadResult ReadUpTo(ReadableFile& in, std::int64_t at, char* data, std::int64_t size) {
    const bool readsAt = in.CanReadAt();
    std::int64_t done = 0;
    while (done < size) {
        const ReadResult read = readsAt ? in.ReadAt(at + done, data + done, size - done)
                                        : in.Read(data + done, size - done);
        if (!read.ok()) return {done, read.error};
        if (read.count == 0) break;
        done += read.count;
    }
    return {done, 0};
}

}  // namespace cleavix
