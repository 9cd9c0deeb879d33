#include "engine/evp_digest.h"

#include <openssl/evp.h>

#include <new>

namespace cleavix {
namespace {

void Require(int ok) {
    if (ok != 1) throw std::bad_alloc();
}

}  // namespace

EvpDigest::EvpDigest(const EVP_MD* algorithm) : ctx_(EVP_MD_CTX_new()), algorithm_(algorithm) {
    if (ctx_ == nullptr || algorithm_ == nullptr) {
        EVP_MD_CTX_free(ctx_);
        throw std::bad_alloc();
    }
    Require(EVP_DigestInit_ex(ctx_, algorithm_, nullptr));
}

EvpDigest::~EvpDigest() {
    EVP_MD_CTX_free(ctx_);
}

void EvpDigest::Update(const void* data, std::size_t size) {
    if (size > 0) Require(EVP_DigestUpdate(ctx_, data, size));
}

void EvpDigest::Peek(std::uint8_t* out) const {
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    if (copy == nullptr) throw std::bad_alloc();
    unsigned length = 0;
    const bool ok =
        EVP_MD_CTX_copy_ex(copy, ctx_) == 1 && EVP_DigestFinal_ex(copy, out, &length) == 1;
    EVP_MD_CTX_free(copy);
    Require(ok ? 1 : 0);
}

void EvpDigest::Final(std::uint8_t* out) {
    unsigned length = 0;
    Require(EVP_DigestFinal_ex(ctx_, out, &length));
    Require(EVP_DigestInit_ex(ctx_, algorithm_, nullptr));
}

}  // namespace cleavix
