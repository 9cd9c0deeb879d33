#include "age/payload_key.h"

#include <sodium.h>

namespace cleavix::age {

PayloadKey::~PayloadKey() {
    sodium_memzero(bytes_.data(), bytes_.size());
}

}  // namespace cleavix::age
