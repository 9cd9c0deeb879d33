#pragma once
// The header's base64: the standard alphabet without padding, and only its
// canonical form (no '=', no stray bits in the last character).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cleavix::age {

std::string EncodeBase64(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

}  // namespace cleavix::age
