#pragma once
// The keys of an age v1 stream and how each is derived: scrypt turns the
// passphrase into the key that wraps the file key; HKDF-SHA256 turns the file
// key into the header's MAC key and, with the payload nonce, the payload key.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "age/payload_key.h"

namespace cleavix::age {

inline constexpr std::size_t kFileKeySize = 16;
inline constexpr std::size_t kScryptSaltSize = 16;
inline constexpr std::size_t kWrapKeySize = 32;
inline constexpr std::size_t kMacSize = 32;

using FileKey = std::array<std::uint8_t, kFileKeySize>;
using WrapKey = std::array<std::uint8_t, kWrapKeySize>;
using HeadMac = std::array<std::uint8_t, kMacSize>;

// False when scrypt cannot take its memory (1 KiB << workFactor).
[[nodiscard]] bool DeriveWrapKey(std::string_view passphrase,
                                 std::span<const std::uint8_t, kScryptSaltSize> salt,
                                 int workFactor, WrapKey* out);
// The stanza's body: the file key sealed under the wrap key (the nonce is
// all zeros, as each wrap key seals one file key only).
[[nodiscard]] bool WrapFileKey(const WrapKey& wrapKey, const FileKey& fileKey,
                               std::array<std::uint8_t, kFileKeySize + 16>* body);
[[nodiscard]] bool UnwrapFileKey(const WrapKey& wrapKey, std::span<const std::uint8_t> body,
                                 FileKey* fileKey);
// The MAC of the header's text up to and including its "---".
[[nodiscard]] bool ComputeHeadMac(const FileKey& fileKey, std::span<const std::uint8_t> text,
                                  HeadMac* out);
[[nodiscard]] bool DerivePayloadKey(const FileKey& fileKey,
                                    std::span<const std::uint8_t, kPayloadNonceSize> nonce,
                                    PayloadKey* out);

}  // namespace cleavix::age
