#include "age/head.h"

#include <sodium.h>

#include <algorithm>
#include <string>

#include "base64.h"
#include "head_text.h"
#include "key_schedule.h"
#include "seeded_head.h"

namespace cleavix::age {
namespace {

constexpr std::string_view kScryptType = "scrypt";

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The work factor as the stanza must spell it: decimal, no sign, no leading
// zero. A long number saturates past any limit instead of overflowing.
std::optional<int> ParseWorkFactor(std::string_view text) {
    if (text.empty() || text[0] == '0') return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = std::min(value * 10 + (c - '0'), 1000);
    }
    return value;
}

// Keeps the file key from outliving its use.
struct WipedFileKey {
    FileKey bytes{};
    ~WipedFileKey() { sodium_memzero(bytes.data(), bytes.size()); }
};
struct WipedWrapKey {
    WrapKey bytes{};
    ~WipedWrapKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

// The one stanza of a passphrase head: the salt, the work factor and the
// wrapped file key.
HeadStanza ScryptStanza(std::span<const std::uint8_t> salt, int workFactor,
                        std::span<const std::uint8_t> body) {
    return {{std::string(kScryptType), EncodeBase64(salt), std::to_string(workFactor)},
            {body.begin(), body.end()}};
}

}  // namespace

std::size_t PassphraseHeadSize(int workFactor) {
    // The text's length depends on no byte of the salt, the wrapped key or
    // the MAC, only on their lengths, so zeros stand in for them.
    const std::array<std::uint8_t, kScryptSaltSize> salt{};
    const std::array<std::uint8_t, kFileKeySize + 16> body{};
    const HeadMac mac{};
    const std::string text = HeadTextBeforeMac({ScryptStanza(salt, workFactor, body)});
    return text.size() + 1 + EncodeBase64(mac).size() + 1 + kPayloadNonceSize;
}

std::optional<SealedHead> MakeSeededHead(std::string_view passphrase, int workFactor,
                                         const HeadSeeds& seeds) {
    if (passphrase.empty() || workFactor < kMinWorkFactor || workFactor > kMaxWorkFactor) {
        return std::nullopt;
    }
    WipedWrapKey wrapKey;
    if (!DeriveWrapKey(passphrase, seeds.salt, workFactor, &wrapKey.bytes)) return std::nullopt;
    std::array<std::uint8_t, kFileKeySize + 16> body{};
    if (!WrapFileKey(wrapKey.bytes, seeds.fileKey, &body)) return std::nullopt;

    std::string text = HeadTextBeforeMac({ScryptStanza(seeds.salt, workFactor, body)});
    HeadMac mac{};
    if (!ComputeHeadMac(seeds.fileKey, AsBytes(text), &mac)) return std::nullopt;
    text += ' ' + EncodeBase64(mac) + '\n';

    SealedHead head;
    if (!DerivePayloadKey(seeds.fileKey, seeds.nonce, &head.key)) return std::nullopt;
    head.bytes.assign(text.begin(), text.end());
    head.bytes.insert(head.bytes.end(), seeds.nonce.begin(), seeds.nonce.end());
    return head;
}

std::optional<SealedHead> MakeHead(std::string_view passphrase, int workFactor) {
    if (sodium_init() < 0) return std::nullopt;
    HeadSeeds seeds;
    randombytes_buf(seeds.fileKey.data(), seeds.fileKey.size());
    randombytes_buf(seeds.salt.data(), seeds.salt.size());
    randombytes_buf(seeds.nonce.data(), seeds.nonce.size());
    std::optional<SealedHead> head = MakeSeededHead(passphrase, workFactor, seeds);
    sodium_memzero(seeds.fileKey.data(), seeds.fileKey.size());
    return head;
}

OpenedHead OpenHead(std::span<const std::uint8_t> stream, std::string_view passphrase,
                    int maxWorkFactor) {
    OpenedHead opened;
    HeadText text;
    switch (ParseHeadText(stream, &text)) {
        case HeadTextStatus::kOk:
            break;
        case HeadTextStatus::kTruncated:
            opened.status = HeadStatus::kTruncated;
            return opened;
        case HeadTextStatus::kMalformed:
            opened.status = HeadStatus::kMalformed;
            return opened;
    }

    // A passphrase stanza must be the header's only one: such a file shows
    // that whoever made it knew the passphrase, which a second stanza (one
    // that anyone holding that recipient's key could write) would undo.
    const bool anyScrypt =
        std::any_of(text.stanzas.begin(), text.stanzas.end(),
                    [](const HeadStanza& s) { return s.args[0] == kScryptType; });
    if (anyScrypt && text.stanzas.size() > 1) {
        opened.status = HeadStatus::kMalformed;
        return opened;
    }
    if (!anyScrypt) {
        opened.status = HeadStatus::kNotPassphrase;
        return opened;
    }
    const HeadStanza& stanza = text.stanzas[0];
    const std::optional<std::vector<std::uint8_t>> salt =
        stanza.args.size() == 3 ? DecodeBase64(stanza.args[1]) : std::nullopt;
    const std::optional<int> workFactor =
        stanza.args.size() == 3 ? ParseWorkFactor(stanza.args[2]) : std::nullopt;
    if (!salt || salt->size() != kScryptSaltSize || !workFactor ||
        stanza.body.size() != kFileKeySize + 16) {
        opened.status = HeadStatus::kMalformed;
        return opened;
    }
    opened.workFactor = *workFactor;
    // Before scrypt takes its memory (4 GiB at 22): a hostile header must
    // not make the reader take more than it allows.
    if (*workFactor > std::min(maxWorkFactor, kMaxWorkFactor)) {
        opened.status = HeadStatus::kWorkFactorTooHigh;
        return opened;
    }

    WipedWrapKey wrapKey;
    std::array<std::uint8_t, kScryptSaltSize> saltBytes{};
    std::copy(salt->begin(), salt->end(), saltBytes.begin());
    if (!DeriveWrapKey(passphrase, saltBytes, *workFactor, &wrapKey.bytes)) {
        opened.status = HeadStatus::kCannotCompute;
        return opened;
    }
    WipedFileKey fileKey;
    if (!UnwrapFileKey(wrapKey.bytes, stanza.body, &fileKey.bytes)) {
        opened.status = HeadStatus::kWrongPassphrase;
        return opened;
    }
    HeadMac mac{};
    if (!ComputeHeadMac(fileKey.bytes, stream.first(text.macCovers), &mac) ||
        !DerivePayloadKey(fileKey.bytes, text.nonce, &opened.key)) {
        opened.status = HeadStatus::kCannotCompute;
        return opened;
    }
    if (sodium_memcmp(mac.data(), text.mac.data(), mac.size()) != 0) {
        opened.key = PayloadKey();
        opened.status = HeadStatus::kMacMismatch;
        return opened;
    }
    opened.status = HeadStatus::kOk;
    opened.size = text.size;
    return opened;
}

}  // namespace cleavix::age
