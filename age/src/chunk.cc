#include "age/chunk.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>

#include "age/format.h"
#include "chunk_cipher.h"

namespace cleavix::age {
namespace {

constexpr std::size_t kNonceSize = 12;

using ChunkNonce = std::array<std::uint8_t, kNonceSize>;

// 11 bytes of the chunk's number, big-endian, then 1 for the last chunk.
ChunkNonce NonceOf(std::uint64_t index, bool last) {
    ChunkNonce nonce{};
    for (int at = 10; at >= 3; --at) {
        nonce[at] = static_cast<std::uint8_t>(index & 0xff);
        index >>= 8;
    }
    nonce[11] = last ? 1 : 0;
    return nonce;
}

bool PlainSizeAllowed(std::uint64_t index, bool last, std::size_t size) {
    if (size > kChunkPlainSize) return false;
    if (!last) return size == kChunkPlainSize;
    return size > 0 || index == 0;
}

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

// libcrypto's ChaCha20-Poly1305 (RFC 8439, the construction age names),
// several times faster on the chunks than libsodium's on this hardware.
// It takes the output over its input, byte for byte, as a chunk sealed
// where it was read needs.
Context Begin(const PayloadKey& key, std::uint64_t index, bool last, bool encrypt) {
    Context ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return nullptr;
    const ChunkNonce nonce = NonceOf(index, last);
    if (EVP_CipherInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, key.bytes().data(),
                          nonce.data(), encrypt ? 1 : 0) != 1) {
        return nullptr;
    }
    return ctx;
}

// `size` bytes of `in` through the cipher into `out`; none for an empty
// chunk, where an update without output would be taken for associated data.
bool Update(EVP_CIPHER_CTX* ctx, const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
    if (size == 0) return true;
    int length = 0;
    return EVP_CipherUpdate(ctx, out, &length, in, static_cast<int>(size)) == 1 &&
           static_cast<std::size_t>(length) == size;
}

}  // namespace

bool SealChunk(const PayloadKey& key, std::uint64_t index, bool last,
               std::span<const std::uint8_t> plain, std::span<std::uint8_t> out) {
    if (!PlainSizeAllowed(index, last, plain.size()) ||
        out.size() != plain.size() + kChunkTagSize) {
        return false;
    }
    Context ctx = Begin(key, index, last, true);
    int length = 0;
    return ctx && Update(ctx.get(), plain.data(), plain.size(), out.data()) &&
           EVP_CipherFinal_ex(ctx.get(), out.data() + plain.size(), &length) == 1 && length == 0 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(kChunkTagSize),
                               out.data() + plain.size()) == 1;
}

struct ChunkSealer::State {
    Context ctx;
    // The cipher fetched once: an init by the plain name looks it up in
    // the providers each time, under a lock every thread shares.
    std::unique_ptr<EVP_CIPHER, void (*)(EVP_CIPHER*)> cipher{nullptr, EVP_CIPHER_free};
};

ChunkSealer::ChunkSealer(const PayloadKey& key) : state_(std::make_unique<State>()) {
    state_->cipher.reset(EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", nullptr));
    state_->ctx.reset(EVP_CIPHER_CTX_new());
    // A sealer that could not be keyed seals nothing: Seal says false.
    if (state_->cipher && state_->ctx &&
        EVP_CipherInit_ex(state_->ctx.get(), state_->cipher.get(), nullptr, key.bytes().data(),
                          nullptr, 1) != 1) {
        state_->ctx.reset();
    }
}

ChunkSealer::~ChunkSealer() = default;

bool ChunkSealer::Seal(std::uint64_t index, bool last, std::span<const std::uint8_t> plain,
                       std::span<std::uint8_t> out) {
    EVP_CIPHER_CTX* ctx = state_->ctx.get();
    if (ctx == nullptr || !PlainSizeAllowed(index, last, plain.size()) ||
        out.size() != plain.size() + kChunkTagSize) {
        return false;
    }
    // A new nonce starts a new message under the same key.
    const ChunkNonce nonce = NonceOf(index, last);
    int length = 0;
    return EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, nonce.data(), 1) == 1 &&
           Update(ctx, plain.data(), plain.size(), out.data()) &&
           EVP_CipherFinal_ex(ctx, out.data() + plain.size(), &length) == 1 && length == 0 &&
           EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, static_cast<int>(kChunkTagSize),
                               out.data() + plain.size()) == 1;
}

bool OpenChunkBytes(const PayloadKey& key, std::uint64_t index, bool last,
                    std::span<const std::uint8_t> sealed, std::span<std::uint8_t> out) {
    if (sealed.size() < kChunkTagSize || out.size() != sealed.size() - kChunkTagSize) {
        return false;
    }
    const std::size_t size = out.size();
    // The tag is copied out first: `out` may lie over `sealed`.
    std::array<std::uint8_t, kChunkTagSize> tag{};
    std::copy_n(sealed.data() + size, kChunkTagSize, tag.begin());
    Context ctx = Begin(key, index, last, false);
    int length = 0;
    return ctx && Update(ctx.get(), sealed.data(), size, out.data()) &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(kChunkTagSize),
                               tag.data()) == 1 &&
           EVP_CipherFinal_ex(ctx.get(), out.data() + size, &length) == 1 && length == 0;
}

bool OpenChunk(const PayloadKey& key, std::uint64_t index, bool last,
               std::span<const std::uint8_t> sealed, std::span<std::uint8_t> out) {
    return sealed.size() >= kChunkTagSize &&
           PlainSizeAllowed(index, last, sealed.size() - kChunkTagSize) &&
           OpenChunkBytes(key, index, last, sealed, out);
}

}  // namespace cleavix::age
