#pragma once
// The keystream that encrypts the pieces: a generator that walks a table of
// 82 numbers and combines each entry with the current key byte by one of
// four rules in turn. The split adds the stream to the data, the join
// subtracts it. This is the reference form, one value per call;
// KeystreamCipher applies the same stream fast.

#include <array>
#include <cstdint>

namespace cleavix {

inline constexpr int kKeystreamTableSize = 82;
// Candidates after which (phase, position) repeat: lcm(4, 82).
inline constexpr int kKeystreamCandidateCycle = 164;

// Entry i is (181 * i + 71) mod 256: every value from 0 to 255 makes every
// draw end, and an odd multiplier spreads the 82 entries over the range
// without repeating one.
constexpr std::array<std::int32_t, kKeystreamTableSize> MakeKeystreamTable() {
    std::array<std::int32_t, kKeystreamTableSize> table{};
    for (int i = 0; i < kKeystreamTableSize; ++i) table[i] = (181 * i + 71) % 256;
    return table;
}
inline constexpr std::array<std::int32_t, kKeystreamTableSize> KeystreamTable =
    MakeKeystreamTable();

// The generator of one job. It belongs to the job, never to the process, so
// jobs on different threads cannot disturb each other's stream.
struct KeystreamState {
    std::int32_t seed = 0;      // the key byte of the current output, signed
    std::int32_t phase = 0;     // 0..3: which rule forms the next candidate
    std::int32_t position = 0;  // 0..81: the table entry of the next candidate
};

void KeystreamReset(KeystreamState& state, std::int32_t seed);
// The next stream value, -17..238, keyed with one key byte taken as signed
// (the byte 0x82 is -126).
std::int32_t KeystreamNext(KeystreamState& state, std::int32_t keyByte);
// A value from 0 to bound - 1; skipped candidates move the state on too.
std::int32_t KeystreamDraw(KeystreamState& state, std::int32_t bound);

}  // namespace cleavix
