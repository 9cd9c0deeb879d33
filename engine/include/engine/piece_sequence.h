#pragma once
// The names of a set's pieces in order, and how far a scrambled sequence
// goes before its names stop being usable.

#include <cstdint>
#include <optional>
#include <string>

namespace cleavix {

class PieceSequence {
  public:
    // "data1", "data2", ...
    static PieceSequence Numbered();
    // `seed`, then each name's scrambled successor.
    static PieceSequence Scrambled(std::string seed);
    // The scrambled sequence walked on `seed`'s code page 932 bytes, each
    // name given converted to UTF-8 (as it stands when it does not convert).
    static PieceSequence ScrambledFromCp932(std::string seed);
    // The sequence a split names its pieces by, as a copy of the program on
    // Japanese Windows names them: walked on the code page 932 bytes of the
    // (UTF-8) seed, each name given in UTF-8. The first name is the UTF-8
    // form of those bytes, which is the seed itself but for the few
    // characters that share a CP932 form.
    static PieceSequence ScrambledForWindows(const std::string& seed);

    const std::string& name() const { return name_; }
    std::int64_t number() const { return number_; }  // from 1
    void Advance();

  private:
    PieceSequence(bool numbered, std::string name) : numbered_(numbered), name_(std::move(name)) {}

    bool numbered_;
    std::string name_;
    bool converted_ = false;
    std::string walked_;  // with converted_: the name's own bytes, which the walk steps on
    std::int64_t number_ = 1;
};

// How many different names the scrambled sequence from `seed` gives before
// a name comes back. Every byte follows a map on 256 values, so each
// sequence ends in a cycle; found with Brent's method in constant memory.
std::int64_t DistinctScrambledNames(const std::string& seed);

// How far a split's scrambled names from `seed` (ScrambledForWindows) go.
struct ScrambledReach {
    // The names before the first repeat or the first unfit name.
    std::int64_t usable = 0;
    // That unfit name, when one comes before a repeat: a name with no code
    // page 932 form, or one that Windows or its media refuse
    // (IsWindowsFileName); not one that could name no file in any folder
    // (empty, ".", "..", holding '/'), which stops the names too. The seed is
    // unfit too when the set file could not give it back: a CP932
    // character with the trail byte '_', which the reader turns into a
    // space with the seed's real ones.
    std::optional<std::string> unfit;
};
ScrambledReach ReachOfScrambledNames(const std::string& seed);

}  // namespace cleavix
