// `p`: entries' data to a descriptor (standard output), which may be a pipe,
// so it is written in order without seeking.
#include "counted_outcome.h"
#include "entry_names.h"
#include "lha/archive_files.h"
#include "lha/lha.h"
#include "lha/streams.h"
#include "os.h"
#include "shown_name.h"

namespace cleavix::lha {
namespace {

class DescriptorOutput : public OutputStream {
  public:
    explicit DescriptorOutput(int fd) : fd_(fd) {}
    int Write(const void* data, size_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        while (size > 0) {
            size_t w = 0;
            error_ = CurrentOs().Write(fd_, p, size, &w);
            if (error_ != 0 || w == 0) return 1;
            p += w;
            size -= w;
        }
        return 0;
    }
    int error() const { return error_; }

  private:
    int fd_;
    int error_ = 0;
};

}  // namespace

Outcome PrintEntries(const std::string& archive, const std::vector<std::string>& names, int outFd,
                     Counts* counts) {
    Outcome outcome;
    int in = -1;
    if (const int error = CurrentOs().Open(kCurrentFolder, archive, OpenHow{}, &in))
        return outcome.FailSystem(archive, error);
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
        const int error = st == Status::kWriteError ? out.error() : input.error();
        outcome.Fail(ShownName(StoredPath(e)), st, error);
        ++counts->failed;
        if (st == Status::kWriteError) return outcome;  // the reader has gone away
    }
    if (s != Status::kEnd) {
        outcome.Fail(archive, s, input.error());
        ++counts->failed;
    }
    outcome.Merge(selection.ReportUnused(&counts->failed));
    return Counted(outcome, *counts);
}

}  // namespace cleavix::lha
