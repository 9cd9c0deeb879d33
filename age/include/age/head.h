#pragma once
// The start of an age stream for a passphrase: the header (version line, one
// scrypt stanza wrapping a random file key, the header's MAC) and the payload
// nonce. Writing one gives the payload key; reading one with a passphrase
// checks it and gives the same key back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "age/format.h"
#include "age/payload_key.h"

namespace cleavix::age {

struct SealedHead {
    // Everything before the first chunk.
    std::vector<std::uint8_t> bytes;
    PayloadKey key;
};

// A fresh head: random salt, file key and nonce from the system's generator.
// Nothing for an empty passphrase, a work factor outside kMinWorkFactor to
// kMaxWorkFactor, or when scrypt cannot take its memory.
[[nodiscard]] std::optional<SealedHead> MakeHead(std::string_view passphrase,
                                                 int workFactor = kDefaultWorkFactor);

// The length of the head MakeHead writes at `workFactor`, found without
// scrypt: the head's text varies only with the work factor's digits, so the
// size of a stream is known before its head is made.
[[nodiscard]] std::size_t PassphraseHeadSize(int workFactor = kDefaultWorkFactor);

enum class HeadStatus {
    kOk,
    // The bytes end before the header and its nonce do.
    kTruncated,
    // Not an age v1 header, or one that breaks its grammar: bad lines,
    // non-canonical base64, a scrypt stanza that is not alone or whose
    // arguments or body are wrong, a header longer than kHeadReadSize.
    kMalformed,
    // A well-formed header for other recipients than a passphrase.
    kNotPassphrase,
    // The stanza asks for more scrypt work than the reader allows; refused
    // before any of scrypt's memory is taken.
    kWorkFactorTooHigh,
    // The stanza's file key does not open with this passphrase.
    kWrongPassphrase,
    // The file key opened but the header's MAC does not match it: the
    // header was altered after it was written.
    kMacMismatch,
    // scrypt could not take its memory, or the system's crypto failed.
    kCannotCompute,
};

struct OpenedHead {
    HeadStatus status = HeadStatus::kMalformed;
    // With kOk: the length of the head, where the first chunk starts.
    std::size_t size = 0;
    // The stanza's work factor, once it was read (kWorkFactorTooHigh too).
    int workFactor = 0;
    PayloadKey key;
};

// Reads the head at the start of `stream` (at least its first kHeadReadSize
// bytes, or all of it). `maxWorkFactor` lowers the reader's limit below
// kMaxWorkFactor for callers that must not spend that much.
[[nodiscard]] OpenedHead OpenHead(std::span<const std::uint8_t> stream, std::string_view passphrase,
                                  int maxWorkFactor = kMaxWorkFactor);

}  // namespace cleavix::age
