// The archive writer: one level-2 entry per file. The header goes out first
// with placeholder sizes and is rewritten once the data is known; data that
// did not get smaller is replaced by the stored bytes.
#include <cstring>
#include <vector>

#include "header_writer.h"
#include "lha/lha.h"
#include "methods.h"

namespace cleavix::lha {

namespace {
constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kMaxName = 1024;
constexpr size_t kProbeSize = 1 << 20;
}  // namespace

struct ArchiveWriter::Impl {
    explicit Impl(ArchiveOutput& o) : out(o), chunk(kReadChunk) {}

    Status Fail(Status st, uint64_t entryStart) {
        out.Truncate(entryStart);
        sticky = st;
        return st;
    }

    // Reads the start of the input, up to kProbeSize bytes.
    Status ReadProbe(InputStream& in) {
        probe.resize(kProbeSize);
        size_t got = 0;
        while (got < probe.size()) {
            int64_t n = in.Read(probe.data() + got, probe.size() - got);
            if (n < 0) return Status::kIoError;
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        probe.resize(got);
        return Status::kOk;
    }

    // A large file whose first megabyte does not shrink (a video, an archive)
    // is stored at once, sparing a whole compression pass that would be
    // thrown away.
    bool ProbeWillNotShrink(const MethodTable& m) {
        if (probe.size() < kProbeSize) return false;
        struct Counter : OutputStream {
            uint64_t bytes = 0;
            int Write(const void*, size_t n) override {
                bytes += n;
                return 0;
            }
        } counter;
        auto trial = m.makeEncoder(m, counter);
        if (trial->Write(probe.data(), probe.size()) != Status::kOk ||
            trial->Finish() != Status::kOk)
            return false;
        return counter.bytes >= probe.size() - probe.size() / 64;
    }

    // Passes `first` and then the rest of the input through the method's
    // encoder; sets the size and CRC.
    Status Encode(const MethodTable& m, const std::vector<uint8_t>& first, InputStream& in,
                  uint64_t* size, uint16_t* crc) {
        auto encoder = m.makeEncoder(m, out);
        *crc = Crc16(0, first.data(), first.size());
        *size = first.size();
        if (!first.empty()) {
            if (Status st = encoder->Write(first.data(), first.size()); st != Status::kOk)
                return st;
        }
        for (;;) {
            int64_t n = in.Read(chunk.data(), chunk.size());
            if (n < 0) return Status::kIoError;
            if (n == 0) break;
            *crc = Crc16(*crc, chunk.data(), static_cast<size_t>(n));
            *size += static_cast<uint64_t>(n);
            if (Status st = encoder->Write(chunk.data(), static_cast<size_t>(n)); st != Status::kOk)
                return st;
        }
        return encoder->Finish();
    }

    ArchiveOutput& out;
    std::vector<uint8_t> chunk;
    std::vector<uint8_t> probe;
    Status sticky = Status::kOk;
    bool finished = false;
};

ArchiveWriter::ArchiveWriter(ArchiveOutput& output) : impl_(std::make_unique<Impl>(output)) {}
ArchiveWriter::~ArchiveWriter() = default;

Status ArchiveWriter::status() const {
    return impl_->sticky;
}

Status ArchiveWriter::AddFile(const std::string& name, int64_t mtime, InputStream& data,
                              const char* method) {
    Impl& s = *impl_;
    if (s.sticky != Status::kOk) return s.sticky;
    const uint64_t start = s.out.Position();
    const MethodTable* m = FindMethod(method);
    if (m == nullptr || m->makeEncoder == nullptr) return s.Fail(Status::kUnsupported, start);
    if (s.finished || name.empty() || name.size() > kMaxName ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return s.Fail(Status::kTooLarge, start);

    HeaderFields f;
    std::memcpy(f.method, m->id, 5);
    f.name = name;
    f.mtime = mtime;
    const int64_t hint = data.SizeHint();
    f.largeSizes = hint < 0 || hint >= int64_t{0xFFFFFFFF};
    std::vector<uint8_t> header = BuildLevel2Header(f);
    if (header.empty()) return s.Fail(Status::kTooLarge, start);
    if (s.out.Write(header.data(), header.size()) != 0) return s.Fail(Status::kWriteError, start);
    const uint64_t dataStart = start + header.size();

    const MethodTable* stored = FindMethod("-lh0-");
    if (Status st = s.ReadProbe(data); st != Status::kOk) return s.Fail(st, start);
    const MethodTable* use = s.ProbeWillNotShrink(*m) ? stored : m;
    if (Status st = s.Encode(*use, s.probe, data, &f.originalSize, &f.crc); st != Status::kOk)
        return s.Fail(st, start);
    f.compressedSize = s.out.Position() - dataStart;
    std::memcpy(f.method, use->id, 5);

    if (use != stored && f.compressedSize >= f.originalSize) {
        // Store instead; if the input cannot start over, the compressed form
        // stays, being correct if not smaller. Empty files need no second pass.
        bool again = f.originalSize == 0 || data.Rewind() == 0;
        if (again) {
            if (s.out.Truncate(dataStart) != 0) return s.Fail(Status::kWriteError, start);
            uint64_t size = 0;
            uint16_t crc = 0;
            if (f.originalSize > 0) {
                if (Status st = s.Encode(*stored, {}, data, &size, &crc); st != Status::kOk)
                    return s.Fail(st, start);
            }
            if (size != f.originalSize || crc != f.crc) return s.Fail(Status::kChanged, start);
            std::memcpy(f.method, stored->id, 5);
            f.compressedSize = size;
        }
    }
    if (!f.largeSizes && f.originalSize >= 0xFFFFFFFF) return s.Fail(Status::kChanged, start);
    header = BuildLevel2Header(f);
    if (s.out.WriteAt(start, header.data(), header.size()) != 0)
        return s.Fail(Status::kWriteError, start);
    return Status::kOk;
}

Status ArchiveWriter::Finish() {
    Impl& s = *impl_;
    if (s.sticky != Status::kOk) return s.sticky;
    if (s.finished) return Status::kOk;
    const uint8_t end = 0;
    if (s.out.Write(&end, 1) != 0) return s.Fail(Status::kWriteError, s.out.Position());
    s.finished = true;
    return Status::kOk;
}

}  // namespace cleavix::lha
