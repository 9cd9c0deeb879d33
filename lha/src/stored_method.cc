// -lh0-: the data is stored as it is.
#include <algorithm>

#include "methods.h"

namespace cleavix::lha {
namespace {

class StoredDecoder : public Decoder {
  public:
    StoredDecoder(EntryData& in, uint64_t size) : in_(in), left_(size) {}

    Status Next(const uint8_t** data, size_t* size) override {
        *size = 0;
        if (left_ == 0) return Status::kOk;
        in_.Consume(pending_);
        pending_ = 0;
        const uint8_t* p = nullptr;
        int64_t n = in_.Peek(&p);
        if (n < 0) return Status::kIoError;
        if (n == 0) return Status::kTruncated;
        size_t take = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(n), left_));
        // The bytes stay in the archive buffer until the next call.
        pending_ = take;
        left_ -= take;
        *data = p;
        *size = take;
        return Status::kOk;
    }

    ~StoredDecoder() override { in_.Consume(pending_); }

  private:
    EntryData& in_;
    uint64_t left_;
    size_t pending_ = 0;
};

class StoredEncoder : public Encoder {
  public:
    explicit StoredEncoder(OutputStream& out) : out_(out) {}
    Status Write(const uint8_t* data, size_t size) override {
        return out_.Write(data, size) == 0 ? Status::kOk : Status::kIoError;
    }
    Status Finish() override { return Status::kOk; }

  private:
    OutputStream& out_;
};

}  // namespace

std::unique_ptr<Decoder> MakeStoredDecoder(const MethodTable&, EntryData& in, uint64_t size) {
    return std::make_unique<StoredDecoder>(in, size);
}

std::unique_ptr<Encoder> MakeStoredEncoder(const MethodTable&, OutputStream& out) {
    return std::make_unique<StoredEncoder>(out);
}

}  // namespace cleavix::lha
