#pragma once
// How other splitters number the pieces of a set joined into STEM: the
// suffix after "STEM." in one of the forms real splitters write.
//
//   kFromOne   .001, .002, ..., .999, .1000, ...  (archivers; at least three
//              digits, counting on past .999)
//   kDigits    .00, .01, ... of one width from 0, as `split -d -a N` writes
//   kLetters   .aa, .ab, ... of one width, as `split -a N` writes
//
// Without -a, split starts at width 2 and widens when the suffixes run out:
// after .89 come .9000 to .9899, then .990000 to .998999, and so on (after
// .yz: .zaaa to .zyzz, then .zzaaaa ...). A set of width 2 is read that way
// unless its piece .90 (.za) is there, which only a fixed width writes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cleavix {

enum class PartSuffix { kFromOne, kDigits, kLetters };

class PartNaming {
  public:
    PartNaming(std::string stem, PartSuffix suffix, std::size_t width, bool widening = false);

    // The name of the piece at `index` (from 0); nothing past the last name
    // the form can give.
    std::optional<std::string> Name(std::int64_t index) const;
    // The index of the piece `name` names, or -1 when it names none.
    std::int64_t IndexOf(std::string_view name) const;

    const std::string& stem() const { return stem_; }
    PartSuffix suffix() const { return suffix_; }
    std::size_t width() const { return width_; }

  private:
    std::string Suffix(std::int64_t value, std::size_t width) const;
    std::int64_t ValueOf(std::string_view digits) const;  // -1: not this alphabet

    std::string stem_;
    PartSuffix suffix_;
    std::size_t width_;
    bool widening_;
    int base_;
    char zero_;
};

// The longest suffix taken, past which the counts no longer fit 64 bits.
inline constexpr std::size_t kLongestPartSuffix = 12;

}  // namespace cleavix
