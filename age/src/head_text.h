#pragma once
// The header's text, apart from what its stanzas mean: the version line, the
// stanzas (arguments and base64 body), the MAC line, then the payload nonce.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "age/format.h"
#include "key_schedule.h"

namespace cleavix::age {

struct HeadStanza {
    // The first is the stanza's type.
    std::vector<std::string> args;
    std::vector<std::uint8_t> body;
};

struct HeadText {
    std::vector<HeadStanza> stanzas;
    // The MAC covers the text up to and including the MAC line's "---".
    std::size_t macCovers = 0;
    HeadMac mac{};
    std::array<std::uint8_t, kPayloadNonceSize> nonce{};
    // Header and nonce: where the first chunk starts.
    std::size_t size = 0;
};

enum class HeadTextStatus { kOk, kTruncated, kMalformed };

[[nodiscard]] HeadTextStatus ParseHeadText(std::span<const std::uint8_t> stream, HeadText* out);

// The version line and the stanzas, ending in "---": what the MAC covers.
std::string HeadTextBeforeMac(const std::vector<HeadStanza>& stanzas);

}  // namespace cleavix::age
