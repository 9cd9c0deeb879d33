#include "age/chunk.h"

#include <sodium.h>

#include <array>

#include "age/format.h"
#include "chunk_cipher.h"

namespace cleavix::age {
namespace {

static_assert(crypto_aead_chacha20poly1305_ietf_ABYTES == kChunkTagSize);
static_assert(crypto_aead_chacha20poly1305_ietf_KEYBYTES == kPayloadKeySize);

using ChunkNonce = std::array<std::uint8_t, crypto_aead_chacha20poly1305_ietf_NPUBBYTES>;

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

}  // namespace

bool SealChunk(const PayloadKey& key, std::uint64_t index, bool last,
               std::span<const std::uint8_t> plain, std::span<std::uint8_t> out) {
    if (!PlainSizeAllowed(index, last, plain.size()) ||
        out.size() != plain.size() + kChunkTagSize || sodium_init() < 0) {
        return false;
    }
    const ChunkNonce nonce = NonceOf(index, last);
    unsigned long long length = 0;
    return crypto_aead_chacha20poly1305_ietf_encrypt(out.data(), &length, plain.data(),
                                                     plain.size(), nullptr, 0, nullptr,
                                                     nonce.data(), key.bytes().data()) == 0 &&
           length == out.size();
}

bool OpenChunkBytes(const PayloadKey& key, std::uint64_t index, bool last,
                    std::span<const std::uint8_t> sealed, std::span<std::uint8_t> out) {
    if (sealed.size() < kChunkTagSize || out.size() != sealed.size() - kChunkTagSize ||
        sodium_init() < 0) {
        return false;
    }
    const ChunkNonce nonce = NonceOf(index, last);
    unsigned long long length = 0;
    return crypto_aead_chacha20poly1305_ietf_decrypt(out.data(), &length, nullptr, sealed.data(),
                                                     sealed.size(), nullptr, 0, nonce.data(),
                                                     key.bytes().data()) == 0 &&
           length == out.size();
}

bool OpenChunk(const PayloadKey& key, std::uint64_t index, bool last,
               std::span<const std::uint8_t> sealed, std::span<std::uint8_t> out) {
    return sealed.size() >= kChunkTagSize &&
           PlainSizeAllowed(index, last, sealed.size() - kChunkTagSize) &&
           OpenChunkBytes(key, index, last, sealed, out);
}

}  // namespace cleavix::age
