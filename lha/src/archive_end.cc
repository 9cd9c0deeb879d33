#include "archive_end.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "lha/lha.h"
#include "lha/streams.h"
#include "os.h"

namespace cleavix::lha {
namespace {

// Small reads, so that reading a header fetches little of the data behind it;
// the reader seeks over the rest.
class HeaderScanInput : public InputStream {
  public:
    explicit HeaderScanInput(int fd) : file_(fd) {}
    int64_t Read(void* buffer, size_t size) override {
        return file_.Read(buffer, std::min<size_t>(size, kPiece));
    }
    int Skip(uint64_t count) override { return file_.Skip(count); }

  private:
    static constexpr size_t kPiece = 4096;
    FileInput file_;
};

// The file as it was when its end was recorded: any later change to it (by
// us or anyone) moves its change time or size, and the record no longer fits.
// The change time may be as coarse as the kernel's tick, and an inode number
// comes back when its file is deleted, so the file's first and last bytes
// are compared too.
constexpr size_t kEdge = 32;

struct Known {
    FileInfo file;
    bool valid = false;
    uint64_t offset = 0;
    uint8_t edges[2 * kEdge] = {};
};

// The first and last kEdge bytes (overlapping in a small file).
bool ReadEdges(int fd, int64_t size, uint8_t* edges) {
    Os& os = CurrentOs();
    const size_t n = static_cast<size_t>(std::min<int64_t>(size, kEdge));
    size_t first = 0, last = 0;
    return os.ReadAt(fd, edges, n, 0, &first) == 0 && first == n &&
           os.ReadAt(fd, edges + kEdge, n, static_cast<uint64_t>(size) - n, &last) == 0 &&
           last == n;
}

std::mutex knownMutex;
Known known;

bool Matches(const Known& k, int fd, const FileInfo& now) {
    const FileInfo& was = k.file;
    if (!k.valid || was.size != now.size || was.device != now.device || was.inode != now.inode ||
        was.mtimeSeconds != now.mtimeSeconds || was.mtimeNanoseconds != now.mtimeNanoseconds ||
        was.ctimeSeconds != now.ctimeSeconds || was.ctimeNanoseconds != now.ctimeNanoseconds)
        return false;
    uint8_t edges[2 * kEdge] = {};
    return ReadEdges(fd, now.size, edges) && std::memcmp(edges, k.edges, sizeof edges) == 0;
}

}  // namespace

Outcome FindArchiveEnd(int fd, ArchiveEnd* end, const std::string& path) {
    Os& os = CurrentOs();
    Outcome outcome;
    FileInfo info;
    if (const int error = os.Stat(fd, &info)) return outcome.FailSystem(path, error);
    end->size = static_cast<uint64_t>(info.size);
    {
        std::lock_guard<std::mutex> lock(knownMutex);
        if (Matches(known, fd, info)) {
            end->offset = known.offset;
            return outcome;
        }
    }
    int copy = -1;
    if (const int error = os.Duplicate(fd, &copy)) return outcome.FailSystem(path, error);
    HeaderScanInput input(copy);
    // Read as written: no program in front, nothing passed over, so nothing
    // is ever appended behind what this library does not understand.
    ReadOptions options;
    options.findStart = false;
    options.passUnknownHeaders = false;
    ArchiveReader reader(input, options);
    EntryInfo e;
    Status s;
    while ((s = reader.NextEntry(&e)) == Status::kOk) {
    }
    end->offset = reader.EndOffset();
    uint64_t expected = end->offset + (reader.SawEndMarker() ? 1 : 0);
    if (s != Status::kEnd || expected != end->size)
        outcome.Fail(path, "not a whole LHA archive, left unchanged");
    return outcome;
}

void RememberArchiveEnd(int fd, uint64_t offset) {
    std::lock_guard<std::mutex> lock(knownMutex);
    known = Known{};
    Known k;
    if (CurrentOs().Stat(fd, &k.file) != 0) return;
    k.valid = true;
    k.offset = offset;
    if (ReadEdges(fd, k.file.size, k.edges)) known = k;
}

}  // namespace cleavix::lha
