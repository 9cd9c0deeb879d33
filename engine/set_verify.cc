#include "engine/set_verify.h"

#include <algorithm>
#include <memory>

#include "age_verify.h"
#include "checksum_load.h"
#include "common/path_helpers.h"
#include "engine/engine_context.h"
#include "engine/part_set.h"
#include "engine/piece_names.h"
#include "engine/set_file.h"
#include "engine/set_reader.h"
#include "engine/set_scan.h"
#include "engine/size_rule.h"
#include "part_set_verify.h"
#include "set_survey.h"

namespace cleavix {
namespace {

class Verifier {
  public:
    Verifier(FileSystem& files, const std::string& setPath) : files_(files), setPath_(setPath) {}

    VerifyReport Run(const std::optional<std::string>& key,
                     const std::optional<std::string>& agePassword) {
        folder_ = DirectoryPart(setPath_);
        if (!ReadSet()) return std::move(report_);
        report_.setFileRead = true;
        const bool encrypted = !record_.noPassword;
        report_.password = encrypted ? PasswordState::kNoCheck : PasswordState::kNotEncrypted;
        LoadedChecksums loaded = LoadChecksums(files_, folder_, record_, BaseName(setPath_));
        switch (loaded.state) {
            case ChecksumLoad::kAbsent:
            case ChecksumLoad::kStale:
                report_.checksum = loaded.state == ChecksumLoad::kStale ? ChecksumState::kStale
                                                                        : ChecksumState::kAbsent;
                CheckSizes();
                CheckAge(agePassword, std::nullopt);
                return std::move(report_);
            case ChecksumLoad::kDamaged:
                report_.checksum = ChecksumState::kDamaged;
                report_.checksumError = loaded.error;
                report_.checksumLine = loaded.line;
                return std::move(report_);
            case ChecksumLoad::kOtherSet:
                report_.checksum = ChecksumState::kOtherSet;
                return std::move(report_);
            case ChecksumLoad::kLoaded:
                break;
        }
        sums_ = std::move(loaded.record);
        report_.checksum = ChecksumState::kChecked;
        if (encrypted) CheckKey(key);
        CheckPieces();
        if (!encrypted) CheckAge(agePassword, sums_);
        return std::move(report_);
    }

  private:
    bool ReadSet() {
        const SetFileRead read = ReadSetFile(files_, setPath_);
        if (read.status != SetReadStatus::kRead) return false;
        record_ = read.record;
        numbered_ = record_.numberedNames;
        return true;
    }

    void CheckKey(const std::optional<std::string>& key) {
        if (!key) {
            report_.password = PasswordState::kNotGiven;
            return;
        }
        std::string settled = *key;
        switch (MatchSettledKey(settled, *sums_.password)) {
            case PasswordVerdict::kMatches:
                report_.password = PasswordState::kMatches;
                break;
            case PasswordVerdict::kDiffers:
                report_.password = PasswordState::kWrong;
                break;
            case PasswordVerdict::kCannotCompute:
                report_.password = PasswordState::kCannotCompute;
                break;
        }
    }

    // A plain set stored as an age file: the header, and with the password
    // every chunk, once the pieces are all there.
    void CheckAge(const std::optional<std::string>& password,
                  const std::optional<ChecksumRecord>& sums) {
        const AgeStreamCheck age =
            CheckAgeStream(files_, folder_, pieces_, sums, password, report_.problems.empty());
        if (!age.age) return;
        report_.ageStream = true;
        report_.password = age.password;
        if (age.damage) {
            report_.problems.push_back(*age.damage);
            std::stable_sort(
                report_.problems.begin(), report_.problems.end(),
                [](const PieceProblem& a, const PieceProblem& b) { return a.number < b.number; });
        }
    }

    void Problem(std::int64_t number, const std::string& name, PieceFault fault) {
        report_.problems.push_back({number, name, fault});
    }

    // Each piece of the right size is read once, whole by one thread,
    // while other threads read the next pieces.
    void CheckPieces() {
        report_.pieces = static_cast<std::int64_t>(sums_.pieces.size());
        for (std::size_t i = 0; i < sums_.pieces.size(); ++i) {
            const auto number = static_cast<std::int64_t>(i) + 1;
            pieces_.push_back({sums_.pieces[i].name, LayoutOf(sums_).SizeOf(number)});
        }
        SetSurvey survey = SurveySet(files_, folder_, sums_);
        report_.problems = std::move(survey.problems);
        report_.recoveryVolumes = survey.volumes;
        report_.intactVolumes = survey.intactVolumes;
    }

    // A set from an older program: the pieces found in a row from the
    // first, judged by the size rule. The set ends at its first short
    // piece; a file named after that is no part of it.
    void CheckSizes() {
        const SizeRuleScan scan = ScanBySizeRule(files_, folder_, record_);
        report_.pieces = static_cast<std::int64_t>(scan.names.size());
        for (std::size_t i = 0; i < scan.names.size(); ++i)
            pieces_.push_back({scan.names[i], scan.sizes[i]});
        for (const std::int64_t n : scan.irregular) {
            Problem(n, scan.names[static_cast<std::size_t>(n - 1)], PieceFault::kUnreadable);
        }
        for (const std::int64_t n : scan.wrongSize) {
            Problem(n, scan.names[static_cast<std::size_t>(n - 1)], PieceFault::kWrongSize);
        }
        std::stable_sort(
            report_.problems.begin(), report_.problems.end(),
            [](const PieceProblem& a, const PieceProblem& b) { return a.number < b.number; });
        if (scan.incomplete) Problem(report_.pieces + 1, scan.missingName, PieceFault::kMissing);
    }

    FileSystem& files_;
    std::string setPath_;
    std::string folder_;
    SetFileRecord record_;
    bool numbered_ = true;
    ChecksumRecord sums_;
    std::vector<PlannedPiece> pieces_;  // in order, as the check found them
    VerifyReport report_;
};

}  // namespace

bool VerifyReport::JoinsWhole() const {
    if (!setFileRead || checksum == ChecksumState::kDamaged ||
        checksum == ChecksumState::kOtherSet) {
        return false;
    }
    if (password == PasswordState::kWrong || password == PasswordState::kCannotCompute) {
        return false;
    }
    return problems.empty();
}

std::int64_t VerifyReport::VolumesShort() const {
    const auto bad = static_cast<std::int64_t>(problems.size());
    return std::max<std::int64_t>(0, bad - intactVolumes);
}

VerifyReport VerifySet(FileSystem& files, const std::string& setPath,
                       const std::optional<std::string>& key,
                       const std::optional<std::string>& agePassword) {
    if (IsFirstPartName(BaseName(setPath))) return VerifyPartSet(files, setPath);
    return Verifier(files, setPath).Run(key, agePassword);
}

}  // namespace cleavix
