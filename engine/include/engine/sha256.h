#pragma once
// SHA-256 as OpenSSL's libcrypto computes it (with the processor's SHA
// instructions where it has them), fed in pieces.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/evp_digest.h"

namespace cleavix {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
  public:
    Sha256();

    void Update(const void* data, std::size_t size) { stream_.Update(data, size); }
    // The digest of everything since construction or the last Final; the
    // object then starts a new stream.
    Sha256Digest Final() {
        Sha256Digest digest{};
        stream_.Final(digest.data());
        return digest;
    }

    // Every digest so far is that of its bytes (EvpDigest::ok).
    bool ok() const { return stream_.ok(); }

  private:
    EvpDigest stream_;
};

Sha256Digest Sha256Of(std::string_view bytes);

// 64 lower-case hexadecimal digits, as sha256sum prints them.
std::string DigestHex(const Sha256Digest& digest);
// The digest that 64 lower-case hexadecimal digits spell; nothing for
// anything else.
std::optional<Sha256Digest> DigestFromHex(std::string_view hex);

}  // namespace cleavix
