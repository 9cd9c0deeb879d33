#pragma once
// MD5 as OpenSSL's libcrypto computes it, fed in pieces: the recovery
// volumes' format identifies files and packets by their MD5.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/evp_digest.h"

namespace cleavix {

using Md5Digest = std::array<std::uint8_t, 16>;

class Md5 {
  public:
    Md5();

    void Update(const void* data, std::size_t size) { stream_.Update(data, size); }
    // The digest of everything so far; the stream goes on, so one file's
    // digest and that of the same file padded can come from one pass.
    Md5Digest Peek() const {
        Md5Digest digest{};
        stream_.Peek(digest.data());
        return digest;
    }
    // The digest of everything since construction or the last Final; the
    // object then starts a new stream.
    Md5Digest Final() {
        Md5Digest digest{};
        stream_.Final(digest.data());
        return digest;
    }

    // Every digest so far is that of its bytes (EvpDigest::ok).
    bool ok() const { return stream_.ok(); }

  private:
    EvpDigest stream_;
};

Md5Digest Md5Of(const void* data, std::size_t size);

}  // namespace cleavix
