#pragma once
// The key that seals and opens a stream's chunks, wiped when it goes.

#include <array>
#include <cstdint>

#include "age/format.h"

namespace cleavix::age {

class PayloadKey {
  public:
    PayloadKey() = default;
    PayloadKey(const PayloadKey& other) = default;
    PayloadKey& operator=(const PayloadKey& other) = default;
    ~PayloadKey();

    std::array<std::uint8_t, kPayloadKeySize>& bytes() { return bytes_; }
    const std::array<std::uint8_t, kPayloadKeySize>& bytes() const { return bytes_; }

  private:
    std::array<std::uint8_t, kPayloadKeySize> bytes_{};
};

}  // namespace cleavix::age
