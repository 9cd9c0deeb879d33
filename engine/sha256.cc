#include "engine/sha256.h"

#include <openssl/evp.h>

#include "hex_text.h"

namespace cleavix {
namespace {

// Fetched once: a lookup by name on every new stream would cost more than
// hashing a small piece.
const EVP_MD* Sha256Algorithm() {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

}  // namespace

Sha256::Sha256() : stream_(Sha256Algorithm()) {}

Sha256Digest Sha256Of(std::string_view bytes) {
    Sha256 sha;
    sha.Update(bytes.data(), bytes.size());
    return sha.Final();
}

std::string DigestHex(const Sha256Digest& digest) {
    return HexText(digest.data(), digest.size());
}

std::optional<Sha256Digest> DigestFromHex(std::string_view hex) {
    Sha256Digest digest;
    if (!BytesFromHex(hex, digest.data(), digest.size())) return std::nullopt;
    return digest;
}

}  // namespace cleavix
