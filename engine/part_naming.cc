#include "part_naming.h"

#include <algorithm>

namespace cleavix {
namespace {

// .1000 follows .999 and so on, as far as an int64 counts.
constexpr std::size_t kFromOneWidth = 3;
constexpr std::size_t kLongestNumber = 18;

std::int64_t Power(std::int64_t base, std::size_t exponent) {
    std::int64_t result = 1;
    for (std::size_t i = 0; i < exponent; ++i) result *= base;
    return result;
}

}  // namespace

PartNaming::PartNaming(std::string stem, PartSuffix suffix, std::size_t width, bool widening)
    : stem_(std::move(stem)),
      suffix_(suffix),
      width_(suffix == PartSuffix::kFromOne ? kFromOneWidth : width),
      widening_(widening && suffix != PartSuffix::kFromOne && width == 2),
      base_(suffix == PartSuffix::kLetters ? 26 : 10),
      zero_(suffix == PartSuffix::kLetters ? 'a' : '0') {}

std::string PartNaming::Suffix(std::int64_t value, std::size_t width) const {
    std::string digits(width, zero_);
    for (std::size_t i = width; i-- > 0 && value > 0; value /= base_)
        digits[i] = static_cast<char>(zero_ + value % base_);
    return digits;
}

std::int64_t PartNaming::ValueOf(std::string_view digits) const {
    std::int64_t value = 0;
    for (const char c : digits) {
        const int digit = c - zero_;
        if (digit < 0 || digit >= base_) return -1;
        value = value * base_ + digit;
    }
    return value;
}

std::optional<std::string> PartNaming::Name(std::int64_t index) const {
    if (index < 0) return std::nullopt;
    std::string name = stem_ + ".";
    if (suffix_ == PartSuffix::kFromOne) {
        std::string digits = std::to_string(index + 1);
        if (digits.size() < width_) digits.insert(0, width_ - digits.size(), '0');
        return name + digits;
    }
    if (!widening_) {
        if (index >= Power(base_, width_)) return std::nullopt;
        return name + Suffix(index, width_);
    }
    // Stage s: s of the last digit, then s + 2 digits whose first is not it.
    const char last = static_cast<char>(zero_ + base_ - 1);
    for (std::size_t s = 0; 2 * s + 2 <= kLongestPartSuffix; ++s) {
        const std::int64_t count = (base_ - 1) * Power(base_, s + 1);
        if (index < count) return name + std::string(s, last) + Suffix(index, s + 2);
        index -= count;
    }
    return std::nullopt;
}

std::int64_t PartNaming::IndexOf(std::string_view name) const {
    if (name.size() <= stem_.size() + 1 || name.substr(0, stem_.size()) != stem_ ||
        name[stem_.size()] != '.') {
        return -1;
    }
    const std::string_view suffix = name.substr(stem_.size() + 1);
    if (suffix_ == PartSuffix::kFromOne) {
        if (suffix.size() < width_ || suffix.size() > kLongestNumber) return -1;
        const std::int64_t number = ValueOf(suffix);
        return number > 0 && Name(number - 1) == name ? number - 1 : -1;
    }
    if (!widening_) {
        return suffix.size() == width_ ? ValueOf(suffix) : -1;
    }
    if (suffix.size() % 2 != 0 || suffix.size() > kLongestPartSuffix) return -1;
    const std::size_t stage = (suffix.size() - 2) / 2;
    const char last = static_cast<char>(zero_ + base_ - 1);
    const std::string_view rest = suffix.substr(stage);
    if (std::any_of(suffix.begin(), suffix.begin() + static_cast<std::ptrdiff_t>(stage),
                    [last](char c) { return c != last; }) ||
        rest[0] == last) {
        return -1;
    }
    const std::int64_t value = ValueOf(rest);
    if (value < 0) return -1;
    std::int64_t before = 0;
    for (std::size_t s = 0; s < stage; ++s) before += (base_ - 1) * Power(base_, s + 1);
    return before + value;
}

}  // namespace cleavix
