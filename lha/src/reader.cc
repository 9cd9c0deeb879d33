// The archive reader: headers in order, each entry's data decoded on demand
// or skipped, CRC and length checked before an entry counts as whole.
#include "amiga_program.h"
#include "entry_decode.h"
#include "header_reader.h"
#include "header_search.h"
#include "input_buffer.h"
#include "lha/lha.h"

namespace cleavix::lha {

struct ArchiveReader::Impl {
    Impl(InputStream& input, ReadOptions opts) : in(input), options(opts) {}

    InputBuffer in;
    ReadOptions options;
    uint64_t startOffset = 0;
    bool started = false;
    bool resync = false;  // the current entry's header level is unknown
    EntryInfo entry;
    bool haveEntry = false;
    bool touched = false;   // Extract has begun on the current entry
    uint64_t dataLeft = 0;  // compressed bytes of the current entry not yet consumed
    uint64_t endOffset = 0;
    uint64_t entryEnd = 0;
    bool sawEndMarker = false;
    Status sticky = Status::kOk;  // a broken header ends the walk for good

    // A stream that does not begin with anything like a header may carry a
    // program first (a self-extracting archive). One that does is read from
    // offset 0, so a damaged first header fails instead of being passed by.
    void FindStart() {
        started = true;
        if (!options.findStart) return;
        int64_t n = in.Peek(kCommonHeaderBytes);
        if (n <= 0 || LooksLikeHeader(in.data(), static_cast<size_t>(n))) return;
        n = in.Peek(kSearchWindow + kSearchProbe);
        if (n <= 0) return;
        const auto got = static_cast<size_t>(n);
        // An Amiga program reads the archive behind its hunks; one that its
        // stub carries inside them is not the one meant.
        size_t at = got;
        if (size_t program = AmigaProgramLength(in.data(), got); program > 0)
            at = FindHeader(in.data(), got, program, kSearchWindow);
        if (at == got) at = FindHeader(in.data(), got, 1, kSearchWindow);
        if (at == got) return;
        in.Consume(at);
        startOffset = at;
    }

    // After an entry of an unknown level, whose header length is not known:
    // the next entry is the first valid header ahead, or the end marker
    // when the stream ends soon after a 0 byte.
    Status Resync() {
        resync = false;
        int64_t got = in.Peek(kSearchWindow + kSearchProbe);
        if (got < 0) return Status::kIoError;
        auto n = static_cast<size_t>(got);
        size_t at = FindHeader(in.data(), n, 0, kSearchWindow);
        if (at == n && n > 0 && n <= kSearchWindow && in.data()[n - 1] == 0) at = n - 1;
        if (at == n) return n == 0 ? Status::kOk : Status::kBadHeader;
        in.Consume(at);
        return Status::kOk;
    }
};

ArchiveReader::ArchiveReader(InputStream& input, ReadOptions options)
    : impl_(std::make_unique<Impl>(input, options)) {}
ArchiveReader::~ArchiveReader() = default;

Status ArchiveReader::NextEntry(EntryInfo* entry) {
    Impl& s = *impl_;
    if (s.sticky != Status::kOk) return s.sticky;
    if (s.haveEntry && s.dataLeft > 0 && s.in.Skip(s.dataLeft) != 0) {
        s.sticky = Status::kTruncated;
        return s.sticky;
    }
    s.haveEntry = false;
    s.dataLeft = 0;
    if (!s.started) s.FindStart();
    if (s.resync) {
        if (Status st = s.Resync(); st != Status::kOk) {
            s.sticky = st;
            return st;
        }
    }
    uint64_t start = s.in.offset();
    uint64_t dataSize = 0;
    Status st = ReadEntryHeader(s.in, &s.entry, &dataSize, &s.sawEndMarker);
    if (st == Status::kEnd) {
        s.endOffset = start;
        s.sticky = Status::kEnd;
        return st;
    }
    if (st != Status::kOk) {
        s.sticky = st;
        return st;
    }
    s.entry.headerOffset = start;
    if (s.entry.level > kMaxHeaderLevel) {
        if (!s.options.passUnknownHeaders) {
            s.sticky = Status::kUnsupported;
            return s.sticky;
        }
        s.resync = true;
    }
    s.haveEntry = true;
    s.entryEnd = s.in.offset() + dataSize;
    s.touched = false;
    s.dataLeft = dataSize;
    *entry = s.entry;
    return Status::kOk;
}

bool ArchiveReader::CanExtract() const {
    return impl_->haveEntry && CanDecode(impl_->entry);
}

Status ArchiveReader::Extract(OutputStream& out) {
    Impl& s = *impl_;
    if (!s.haveEntry || s.touched) return Status::kBadData;
    if (!CanExtract()) return Status::kUnsupported;
    s.touched = true;
    return DecodeEntry(s.entry, s.in, s.dataLeft, out, &s.dataLeft);
}

uint64_t ArchiveReader::DataOffset() const {
    return impl_->entryEnd - impl_->dataLeft;
}

uint64_t ArchiveReader::StartOffset() const {
    return impl_->startOffset;
}
uint64_t ArchiveReader::EndOffset() const {
    return impl_->endOffset;
}
uint64_t ArchiveReader::EntryEnd() const {
    return impl_->entryEnd;
}
bool ArchiveReader::SawEndMarker() const {
    return impl_->sawEndMarker;
}

const char* OsName(uint8_t osId) {
    switch (osId) {
        case 'M':
            return "MS-DOS";
        case 'U':
            return "Unix";
        case '2':
            return "OS/2";
        case '9':
            return "OS-9";
        case 'K':
            return "OS-9/68K";
        case '3':
            return "OS/386";
        case 'H':
            return "Human68K";
        case 'C':
            return "CP/M";
        case 'F':
            return "FLEX";
        case 'm':
            return "Macintosh";
        case 'R':
            return "Runser";
        case 'T':
            return "TownsOS";
        case 'X':
            return "XOSK";
        case 'A':
            return "Amiga";
        case 'a':
            return "Atari";
        case 'J':
            return "Java";
        case 'w':
            return "Windows 95";
        case 'W':
            return "Windows NT";
        case ' ':
            return "LHARK";
        default:
            return "generic";
    }
}

const char* StatusText(Status status) {
    switch (status) {
        case Status::kOk:
            return "ok";
        case Status::kEnd:
            return "end of archive";
        case Status::kIoError:
            return "read error";
        case Status::kWriteError:
            return "write error";
        case Status::kTruncated:
            return "archive is truncated";
        case Status::kBadHeader:
            return "damaged header";
        case Status::kUnsupported:
            return "unsupported method or header level";
        case Status::kBadData:
            return "damaged data";
        case Status::kCrcMismatch:
            return "CRC error";
        case Status::kTooLarge:
            return "name or size too large";
        case Status::kChanged:
            return "file changed while it was read";
        case Status::kCancelled:
            return "stopped on request";
    }
    return "unknown error";
}

}  // namespace cleavix::lha
