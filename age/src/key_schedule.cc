#include "key_schedule.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <sodium.h>

#include <memory>
#include <vector>

namespace cleavix::age {
namespace {

constexpr std::string_view kScryptLabel = "age-encryption.org/v1/scrypt";

struct PkeyContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

bool Hkdf(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> salt,
          std::string_view info, std::span<std::uint8_t> out) {
    std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    if (!context || EVP_PKEY_derive_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_key(context.get(), secret.data(), static_cast<int>(secret.size())) <=
            0 ||
        EVP_PKEY_CTX_add1_hkdf_info(context.get(),
                                    reinterpret_cast<const unsigned char*>(info.data()),
                                    static_cast<int>(info.size())) <= 0) {
        return false;
    }
    // An empty salt is HKDF's default (a block of zeros), which is what the
    // header's MAC key uses.
    if (!salt.empty() && EVP_PKEY_CTX_set1_hkdf_salt(context.get(), salt.data(),
                                                     static_cast<int>(salt.size())) <= 0) {
        return false;
    }
    std::size_t length = out.size();
    return EVP_PKEY_derive(context.get(), out.data(), &length) > 0 && length == out.size();
}

}  // namespace

bool DeriveWrapKey(std::string_view passphrase, std::span<const std::uint8_t, kScryptSaltSize> salt,
                   int workFactor, WrapKey* out) {
    if (sodium_init() < 0 || workFactor < 1 || workFactor > 62) return false;
    std::vector<std::uint8_t> labelled(kScryptLabel.begin(), kScryptLabel.end());
    labelled.insert(labelled.end(), salt.begin(), salt.end());
    return crypto_pwhash_scryptsalsa208sha256_ll(
               reinterpret_cast<const std::uint8_t*>(passphrase.data()), passphrase.size(),
               labelled.data(), labelled.size(), std::uint64_t{1} << workFactor, 8, 1, out->data(),
               out->size()) == 0;
}

bool WrapFileKey(const WrapKey& wrapKey, const FileKey& fileKey,
                 std::array<std::uint8_t, kFileKeySize + 16>* body) {
    const std::uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES] = {};
    unsigned long long length = 0;
    return crypto_aead_chacha20poly1305_ietf_encrypt(body->data(), &length, fileKey.data(),
                                                     fileKey.size(), nullptr, 0, nullptr, nonce,
                                                     wrapKey.data()) == 0 &&
           length == body->size();
}

bool UnwrapFileKey(const WrapKey& wrapKey, std::span<const std::uint8_t> body, FileKey* fileKey) {
    if (body.size() != kFileKeySize + crypto_aead_chacha20poly1305_ietf_ABYTES) return false;
    const std::uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES] = {};
    unsigned long long length = 0;
    return crypto_aead_chacha20poly1305_ietf_decrypt(fileKey->data(), &length, nullptr, body.data(),
                                                     body.size(), nullptr, 0, nonce,
                                                     wrapKey.data()) == 0 &&
           length == fileKey->size();
}

bool ComputeHeadMac(const FileKey& fileKey, std::span<const std::uint8_t> text, HeadMac* out) {
    std::array<std::uint8_t, 32> macKey{};
    bool made = Hkdf(fileKey, {}, "header", macKey);
    unsigned int length = 0;
    made = made &&
           HMAC(EVP_sha256(), macKey.data(), static_cast<int>(macKey.size()), text.data(),
                text.size(), out->data(), &length) != nullptr &&
           length == out->size();
    sodium_memzero(macKey.data(), macKey.size());
    return made;
}

bool DerivePayloadKey(const FileKey& fileKey,
                      std::span<const std::uint8_t, kPayloadNonceSize> nonce, PayloadKey* out) {
    return Hkdf(fileKey, nonce, "payload", out->bytes());
}

}  // namespace cleavix::age
