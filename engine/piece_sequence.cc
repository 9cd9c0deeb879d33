#include "engine/piece_sequence.h"

#include "engine/name_encoding.h"
#include "engine/piece_names.h"

namespace cleavix {

PieceSequence PieceSequence::Numbered() {
    return PieceSequence(true, NumberedName(1));
}

PieceSequence PieceSequence::Scrambled(std::string seed) {
    return PieceSequence(false, std::move(seed));
}

PieceSequence PieceSequence::ScrambledFromCp932(std::string seed) {
    PieceSequence names(false, NameFromCp932(seed));
    names.converted_ = true;
    names.walked_ = std::move(seed);
    return names;
}

PieceSequence PieceSequence::ScrambledForWindows(const std::string& seed) {
    return ScrambledFromCp932(Cp932Form(seed).value_or(seed));
}

void PieceSequence::Advance() {
    ++number_;
    if (numbered_) {
        name_ = NumberedName(number_);
    } else if (converted_) {
        NextScrambledName(walked_);
        name_ = NameFromCp932(walked_);
    } else {
        NextScrambledName(name_);
    }
}

std::int64_t DistinctScrambledNames(const std::string& seed) {
    // Brent: the hare runs ahead; the tortoise jumps to it at every power of
    // two, until the hare meets it. The steps taken since the last jump are
    // the cycle's length.
    std::int64_t power = 1;
    std::int64_t cycle = 1;
    std::string tortoise = seed;
    std::string hare = seed;
    NextScrambledName(hare);
    while (tortoise != hare) {
        if (power == cycle) {
            tortoise = hare;
            power *= 2;
            cycle = 0;
        }
        NextScrambledName(hare);
        ++cycle;
    }
    // Two walkers `cycle` apart meet where the cycle begins.
    tortoise = seed;
    hare = seed;
    for (std::int64_t i = 0; i < cycle; ++i) NextScrambledName(hare);
    std::int64_t lead = 0;
    while (tortoise != hare) {
        NextScrambledName(tortoise);
        NextScrambledName(hare);
        ++lead;
    }
    return lead + cycle;
}

ScrambledReach ReachOfScrambledNames(const std::string& seed) {
    const std::optional<std::string> bytes = Cp932Form(seed);
    if (!bytes || HasCp932Trail(*bytes, '_')) return {0, seed};
    const std::int64_t distinct = DistinctScrambledNames(*bytes);
    std::string walked = *bytes;
    for (std::int64_t n = 0; n < distinct; ++n) {
        const std::optional<std::string> name = Utf8FromCp932(walked);
        if (!name) return {n, walked};
        if (!IsAcceptableName(*name)) return {n, std::nullopt};
        if (!IsWindowsFileName(*name)) return {n, *name};
        NextScrambledName(walked);
    }
    return {distinct, std::nullopt};
}

}  // namespace cleavix
