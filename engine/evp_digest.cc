#include "engine/evp_digest.h"

#include <openssl/evp.h>

#include <cstring>

namespace cleavix {

EvpDigest::EvpDigest(const EVP_MD* algorithm)
    : ctx_(EVP_MD_CTX_new()),
      algorithm_(algorithm),
      ok_(ctx_ != nullptr && algorithm_ != nullptr &&
          EVP_DigestInit_ex(ctx_, algorithm_, nullptr) == 1) {}

EvpDigest::~EvpDigest() {
    EVP_MD_CTX_free(ctx_);
}

void EvpDigest::Update(const void* data, std::size_t size) {
    if (ok_ && size > 0) ok_ = EVP_DigestUpdate(ctx_, data, size) == 1;
}

namespace {

// A failed step leaves no part of a digest behind.
void Clear(const EVP_MD* algorithm, std::uint8_t* out) {
    const int size = algorithm != nullptr ? EVP_MD_get_size(algorithm) : 0;
    if (size > 0) std::memset(out, 0, static_cast<std::size_t>(size));
}

}  // namespace

void EvpDigest::Peek(std::uint8_t* out) const {
    EVP_MD_CTX* copy = ok_ ? EVP_MD_CTX_new() : nullptr;
    unsigned length = 0;
    ok_ = copy != nullptr && EVP_MD_CTX_copy_ex(copy, ctx_) == 1 &&
          EVP_DigestFinal_ex(copy, out, &length) == 1;
    EVP_MD_CTX_free(copy);
    if (!ok_) Clear(algorithm_, out);
}

void EvpDigest::Final(std::uint8_t* out) {
    unsigned length = 0;
    if (ok_) ok_ = EVP_DigestFinal_ex(ctx_, out, &length) == 1;
    if (!ok_) Clear(algorithm_, out);
    if (ok_) ok_ = EVP_DigestInit_ex(ctx_, algorithm_, nullptr) == 1;
}

}  // namespace cleavix
