#pragma once
// The AEAD of one chunk without the format's size rules, for telling what a
// chunk that breaks them is.

#include <cstdint>
#include <span>

#include "age/payload_key.h"

namespace cleavix::age {

[[nodiscard]] bool OpenChunkBytes(const PayloadKey& key, std::uint64_t index, bool last,
                                  std::span<const std::uint8_t> sealed,
                                  std::span<std::uint8_t> out);

}  // namespace cleavix::age
