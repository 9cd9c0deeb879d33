#pragma once
// A set whose stored stream is an age file for a passphrase, once its head
// has opened with the password: the key that opens its chunks and where
// the first chunk starts, for whichever route the join takes.

#include <cstdint>
#include <string>

#include "age/payload_key.h"
#include "engine/age_stream_start.h"

namespace cleavix {

struct AgeSet {
    age::PayloadKey key;
    std::uint64_t headSize = 0;
};

// A chunk of the stream that does not open: the piece it starts in, and,
// for a joined file (which goes), that the pieces stay.
std::string AgeDamageMessage(const std::string& piece, bool toStream);

}  // namespace cleavix
