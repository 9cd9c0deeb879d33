#pragma once
// Bytes in and out of the age library for the tests: strings as spans, and
// a whole stream sealed in one call.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cleavix::age {

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Head and payload of `plain` for `passphrase`; empty when the head cannot
// be made.
std::string SealWhole(std::string_view passphrase, std::string_view plain, int workFactor);

}  // namespace cleavix::age
