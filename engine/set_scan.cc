#include "engine/set_scan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "checksum_load.h"
#include "engine/piece_names.h"
#include "engine/size_rule.h"

namespace cleavix {
namespace {

// Whether `name` is the numbered name of a piece after `missing`: "data"
// and a decimal number without leading zeros that is larger.
bool IsNumberedPieceAfter(std::string_view name, std::int64_t missing) {
    constexpr std::string_view kPrefix = "data";
    if (name.substr(0, kPrefix.size()) != kPrefix) return false;
    const std::string_view digits = name.substr(kPrefix.size());
    if (digits.empty() || digits[0] == '0') return false;
    for (const char c : digits)
        if (c < '0' || c > '9') return false;
    // More digits than any piece number here can have: larger still.
    if (digits.size() > 18) return true;
    return std::stoll(std::string(digits)) > missing;
}

// Whether a later piece of a numbered set lies in the folder. A set is
// numbered without bound, so the folder's names are looked at, not names
// guessed; when the folder cannot be listed, the next few names are tried.
bool NumberedPieceBeyond(FileSystem& files, const std::string& folder, PieceSequence names) {
    std::vector<std::string> listed;
    if (files.ListFolder(folder, &listed).ok()) {
        for (const std::string& name : listed)
            if (IsNumberedPieceAfter(name, names.number())) return true;
        return false;
    }
    for (int k = 0; k < kPieceLookAhead; ++k) {
        names.Advance();
        if (files.Stat(folder + names.name()).exists()) return true;
    }
    return false;
}

bool IsIrregular(const SizeRuleScan& scan, std::int64_t number) {
    return std::find(scan.irregular.begin(), scan.irregular.end(), number) != scan.irregular.end();
}

// The sizes the rule judges. A FIFO or a folder has a size of its own
// that no split made: one before the last is taken as full (the size most
// regular pieces before the last have, which one damaged piece cannot
// change), so that the pieces beside it are judged as if it were one; a
// last one as the short end.
std::vector<std::int64_t> SizesForRule(const SizeRuleScan& scan) {
    std::vector<std::int64_t> sizes = scan.sizes;
    if (scan.irregular.empty()) return sizes;
    const std::size_t last = sizes.size() - 1;
    std::map<std::int64_t, std::int64_t> counts;
    for (std::size_t i = 0; i < last; ++i) {
        if (!IsIrregular(scan, static_cast<std::int64_t>(i) + 1)) ++counts[sizes[i]];
    }
    std::optional<std::int64_t> full;
    std::int64_t most = 0;
    for (const auto& [size, count] : counts) {
        if (count > most) {
            most = count;
            full = size;
        }
    }
    for (const std::int64_t n : scan.irregular) {
        const auto i = static_cast<std::size_t>(n - 1);
        if (i == last) {
            sizes[i] = 0;
        } else if (full) {
            sizes[i] = *full;
        }
    }
    return sizes;
}

}  // namespace

SetScan ScanSet(FileSystem& files, const std::string& folder, const SetFileRecord& record) {
    const bool numbered = record.numberedNames;
    SetScan scan;
    PieceSequence names = SetSequence(record);
    const std::int64_t limit = SequenceLimit(record);
    const auto usable = [&] { return names.number() <= limit && IsAcceptableName(names.name()); };
    bool missing = false;
    for (; usable(); names.Advance()) {
        const FileInfo info = files.Stat(folder + names.name());
        if (!info.exists()) {
            missing = true;
            break;
        }
        ++scan.pieces;
        scan.bytes += info.size;
        if (!info.isRegular) scan.irregular = true;
    }
    // A walk that ran out of names has nothing beyond it to look at. A
    // scrambled sequence has a few thousand names at most before it comes
    // round, so every one of them is looked at.
    if (missing && numbered) {
        scan.gap = NumberedPieceBeyond(files, folder, names);
    } else if (missing) {
        for (names.Advance(); usable() && !scan.gap; names.Advance())
            scan.gap = files.Stat(folder + names.name()).exists();
    }
    return scan;
}

SizeRuleScan ScanBySizeRule(FileSystem& files, const std::string& folder,
                            const SetFileRecord& record) {
    SizeRuleScan scan;
    PieceSequence names = SetSequence(record);
    const std::int64_t limit = SequenceLimit(record);
    for (; names.number() <= limit && IsAcceptableName(names.name()); names.Advance()) {
        const FileInfo info = files.Stat(folder + names.name());
        if (!info.exists()) break;
        if (!info.isRegular) {
            if (scan.irregularName.empty()) scan.irregularName = names.name();
            scan.irregular.push_back(static_cast<std::int64_t>(scan.names.size()) + 1);
        }
        scan.names.push_back(names.name());
        scan.sizes.push_back(info.size);
        scan.bytes += info.size;
    }
    const SizeRuleOutcome outcome = ApplySizeRule(SizesForRule(scan));
    for (const std::int64_t n : outcome.wrongSize) {
        if (!IsIrregular(scan, n)) scan.wrongSize.push_back(n);
    }
    // A set that ends short is whole, whatever lies beyond the missing
    // name; one piece alone may be a whole set of any size, unless a later
    // piece of the set lies beyond the missing second one.
    scan.incomplete =
        outcome.endsFull || (scan.names.size() == 1 && ScanSet(files, folder, record).gap);
    if (scan.incomplete) scan.missingName = names.name();
    return scan;
}

std::optional<std::string> ChecksumAgePlainName(FileSystem& files, const std::string& folder,
                                                const SetFileRecord& record) {
    const LoadedChecksums loaded = LoadChecksums(files, folder, record);
    if (loaded.state != ChecksumLoad::kLoaded) return std::nullopt;
    return loaded.record.agePlainName;
}

std::int64_t ChecksumJoinedSize(FileSystem& files, const std::string& folder,
                                const SetFileRecord& record) {
    const LoadedChecksums loaded = LoadChecksums(files, folder, record);
    return loaded.state == ChecksumLoad::kLoaded ? loaded.record.joinedSize : -1;
}

}  // namespace cleavix
