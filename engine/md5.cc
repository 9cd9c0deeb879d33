#include "md5.h"

#include <openssl/evp.h>

namespace cleavix {
namespace {

// Fetched once, as for SHA-256: every piece and packet starts a stream.
const EVP_MD* Md5Algorithm() {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md;
}

}  // namespace

Md5::Md5() : stream_(Md5Algorithm()) {}

Md5Digest Md5Of(const void* data, std::size_t size) {
    Md5 md5;
    md5.Update(data, size);
    return md5.Final();
}

}  // namespace cleavix
