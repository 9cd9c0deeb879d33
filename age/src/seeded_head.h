#pragma once
// MakeHead with its random parts given: the file key, the scrypt salt and
// the payload nonce. The same parts always give the same head, which is what
// known-answer checks need.

#include <array>
#include <optional>
#include <string_view>

#include "age/head.h"
#include "key_schedule.h"

namespace cleavix::age {

struct HeadSeeds {
    FileKey fileKey{};
    std::array<std::uint8_t, kScryptSaltSize> salt{};
    std::array<std::uint8_t, kPayloadNonceSize> nonce{};
};

[[nodiscard]] std::optional<SealedHead> MakeSeededHead(std::string_view passphrase, int workFactor,
                                                       const HeadSeeds& seeds);

}  // namespace cleavix::age
