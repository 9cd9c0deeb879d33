#include "tests/age/age_bytes.h"

#include "age/head.h"
#include "age/payload.h"

namespace cleavix::age {

std::string SealWhole(std::string_view passphrase, std::string_view plain, int workFactor) {
    const std::optional<SealedHead> head = MakeHead(passphrase, workFactor);
    if (!head) return {};
    return AsText(head->bytes) + AsText(SealPayload(head->key, AsBytes(plain)));
}

}  // namespace cleavix::age
