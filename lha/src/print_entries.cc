// `p`: entries' data to a descriptor (standard output), which may be a pipe,
// so it is written in order without seeking.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "archive_report.h"
#include "entry_names.h"
#include "lha/archive_files.h"
#include "lha/lha.h"
#include "lha/streams.h"
#include "shown_name.h"

namespace cleavix::lha {
namespace {

class DescriptorOutput : public OutputStream {
  public:
    explicit DescriptorOutput(int fd) : fd_(fd) {}
    int Write(const void* data, size_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        while (size > 0) {
            ssize_t w = write(fd_, p, size);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return 1;
            p += w;
            size -= static_cast<size_t>(w);
        }
        return 0;
    }

  private:
    int fd_;
};

}  // namespace

int PrintEntries(const std::string& archive, const std::vector<std::string>& names, int outFd,
                 Counts* counts, std::string* report) {
    int in = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return AddLine(report, archive, ErrnoText()), 1;
    FileInput input(in);
    ArchiveReader reader(input);
    NameSelection selection(names, false);
    DescriptorOutput out(outFd);
    EntryInfo e;
    Status s;
    while ((s = reader.NextEntry(&e)) == Status::kOk) {
        if (e.isDirectory || (!names.empty() && !selection.Selects(e))) continue;
        Status st = reader.Extract(out);
        if (st == Status::kOk) {
            ++counts->done;
            continue;
        }
        AddLine(report, ShownName(StoredPath(e)), StatusText(st));
        ++counts->failed;
        if (st == Status::kWriteError) return 1;  // the reader has gone away
    }
    if (s != Status::kEnd) {
        AddLine(report, archive, StatusText(s));
        ++counts->failed;
    }
    counts->failed += selection.ReportUnused(report);
    return counts->failed == 0 ? 0 : 1;
}

}  // namespace cleavix::lha
