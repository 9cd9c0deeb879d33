#include "entry_decode.h"

#include "macbinary.h"
#include "methods.h"

namespace cleavix::lha {

bool CanDecode(const EntryInfo& e) {
    if (e.level > kMaxHeaderLevel) return false;
    const MethodTable* method = FindMethod(e.method.c_str());
    return method != nullptr && (!method->hasData || method->makeDecoder != nullptr);
}

Status DecodeEntry(const EntryInfo& e, InputBuffer& in, uint64_t dataSize, OutputStream& out,
                   uint64_t* left) {
    *left = dataSize;
    if (!CanDecode(e)) return Status::kUnsupported;
    const MethodTable* method = FindMethod(e.method.c_str());
    if (!method->hasData) return e.originalSize == 0 ? Status::kOk : Status::kBadHeader;

    EntryData data(in, dataSize);
    // The CRC covers the whole MacBinary stream; only what is written is cut.
    MacBinaryFilter macBinary(out, e.originalSize);
    OutputStream& sink = e.osId == 'm' ? static_cast<OutputStream&>(macBinary) : out;
    uint16_t crc = 0;
    uint64_t produced = 0;
    Status st = Status::kOk;
    {
        auto decoder = method->makeDecoder(*method, data, e.originalSize);
        for (;;) {
            const uint8_t* p = nullptr;
            size_t n = 0;
            st = decoder->Next(&p, &n);
            if (st != Status::kOk || n == 0) break;
            crc = Crc16(crc, p, n);
            produced += n;
            if (sink.Write(p, n) != 0) {
                st = Status::kWriteError;
                break;
            }
        }
    }
    if (st == Status::kOk && &sink == &macBinary && macBinary.Finish() != 0)
        st = Status::kWriteError;
    if (st == Status::kBadData && data.remaining() > 0 && in.Fill() == 0) st = Status::kTruncated;
    *left = data.remaining();
    if (st != Status::kOk) return st;
    if (produced != e.originalSize) return Status::kTruncated;
    return crc == e.crc ? Status::kOk : Status::kCrcMismatch;
}

}  // namespace cleavix::lha
