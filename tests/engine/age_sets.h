#pragma once
// Age sets for the join's tests: a stream sealed with the age library, chunk
// by chunk, and laid out as the pieces of a plain set whose target is
// NAME.age, with or without a checksum file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "age/chunk.h"
#include "age/head.h"
#include "age/stream_layout.h"
#include "engine/checksum_file.h"
#include "engine/piece_names.h"
#include "engine/sha256.h"
#include "tests/support/temp_folder.h"

namespace cleavix {

inline constexpr const char* kAgePassword = "correct horse";
// A quick scrypt for tests: 2^10 rounds, 1 MiB.
inline constexpr int kQuickWorkFactor = 10;

struct SealedStream {
    std::string bytes;
    std::size_t headSize = 0;
    // Where chunk i starts in `bytes`, and one past the last.
    std::vector<std::size_t> chunkStarts;
};

inline SealedStream SealStream(const std::string& plain, const std::string& password = kAgePassword,
                               int workFactor = kQuickWorkFactor) {
    SealedStream sealed;
    const std::optional<age::SealedHead> head = age::MakeHead(password, workFactor);
    if (!head) return sealed;
    sealed.bytes.assign(head->bytes.begin(), head->bytes.end());
    sealed.headSize = sealed.bytes.size();
    const age::StreamLayout layout(sealed.headSize);
    const std::uint64_t chunks = age::StreamLayout::ChunkCount(plain.size());
    for (std::uint64_t i = 0; i < chunks; ++i) {
        const age::ChunkPlace place = layout.Chunk(i, plain.size());
        std::vector<std::uint8_t> out(place.sealedSize);
        const auto* from = reinterpret_cast<const std::uint8_t*>(plain.data()) + place.plainBegin;
        if (!age::SealChunk(head->key, i, place.last, {from, place.plainSize}, out)) return {};
        sealed.chunkStarts.push_back(sealed.bytes.size());
        sealed.bytes.append(out.begin(), out.end());
    }
    sealed.chunkStarts.push_back(sealed.bytes.size());
    return sealed;
}

// The stored stream cut, in `folder` (ending with '/'), into numbered pieces of `pieceSize` bytes
// as a split cuts a file (the last shorter, empty after an exact multiple), with the set file
// naming `target`; their names.
inline std::vector<std::string> LayOutPieces(const std::string& folder, const std::string& stream,
                                             std::int64_t pieceSize,
                                             const std::string& target = "doc.bin.age") {
    std::vector<std::string> names;
    const auto count = static_cast<std::int64_t>(stream.size()) / pieceSize + 1;
    for (std::int64_t n = 1; n <= count; ++n) {
        names.push_back(NumberedName(static_cast<int>(n)));
        const auto at = static_cast<std::size_t>((n - 1) * pieceSize);
        WriteBytes(folder + names.back(), stream.substr(at, static_cast<std::size_t>(pieceSize)));
    }
    WriteBytes(folder + "info.set", target + " no 1 1 1");
    return names;
}

// The checksum file a split of the age stream writes beside its pieces.
inline void WriteAgeChecksums(const std::string& folder, const std::vector<std::string>& names,
                              std::int64_t pieceSize, std::int64_t storedSize,
                              const std::optional<std::string>& plainName = {},
                              const std::string& target = "doc.bin.age") {
    ChecksumRecord r;
    r.pieceSize = pieceSize;
    r.joinedSize = storedSize;
    r.joinedName = target;
    r.agePlainName = plainName;
    for (const std::string& name : names)
        r.pieces.push_back({name, Sha256Of(ReadBytes(folder + name))});
    WriteBytes(folder + kChecksumFileName, BuildChecksumText(r));
}

}  // namespace cleavix
