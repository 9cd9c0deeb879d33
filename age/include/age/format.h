#pragma once
// The fixed sizes and limits of the age v1 format as this library writes and
// reads it: a header with one passphrase (scrypt) stanza, then a 16-byte
// nonce, then the payload as a STREAM of 64 KiB chunks, each sealed with
// ChaCha20-Poly1305 under its own nonce (its number and a last-chunk flag).

#include <cstddef>

namespace cleavix::age {

inline constexpr std::size_t kChunkPlainSize = 64 * 1024;
inline constexpr std::size_t kChunkTagSize = 16;
inline constexpr std::size_t kChunkSealedSize = kChunkPlainSize + kChunkTagSize;
inline constexpr std::size_t kPayloadNonceSize = 16;
inline constexpr std::size_t kPayloadKeySize = 32;

// scrypt's work factor is log2(N), with r = 8 and p = 1: memory is 1 KiB
// times N, so 18 takes 256 MiB and 22 takes 4 GiB. 18 is what age writes by
// default; 22 is the most age itself accepts from a file, and the most this
// library writes or reads.
inline constexpr int kDefaultWorkFactor = 18;
inline constexpr int kMinWorkFactor = 1;
inline constexpr int kMaxWorkFactor = 22;

// A passphrase header (its one stanza, its MAC and the payload nonce) is
// under 200 bytes; a header not complete within this many bytes is refused
// unread, so a reader gives OpenHead this much of the stream's start (or all
// of a shorter stream).
inline constexpr std::size_t kHeadReadSize = 1024;

}  // namespace cleavix::age
