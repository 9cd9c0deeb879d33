#include "args.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>

#include "common/media_presets.h"
#include "common/settings_record.h"
#include "workers/job_door.h"

namespace cleavix::cli {
namespace {

enum CommandMask : unsigned { kSplit = 1, kJoin = 2, kVerify = 4, kBoth = kSplit | kJoin };

using ApplyFn = bool (*)(CliOptions&, std::string_view value, std::string& error);

enum class Value {
    kNone,
    kRequired,  // --name=VALUE or --name VALUE
    kOptional,  // only --name=VALUE: the word after the option is an operand
};

struct OptionSpec {
    std::string_view name;
    char shortName;  // '\0': a long option only
    Value value;
    unsigned commands;
    // Different options of one group exclude each other, as answers that
    // contradict each other would leave the run to the order of the words;
    // the same option given again takes its last value.
    std::string_view group;
    ApplyFn apply;
};

// The multiples that --size takes after its number, read as split -b and
// the archivers' volume sizes read them: a letter alone, or with "iB", is a
// power of 1024, and with "B" a power of 1000. A bare number is KB, as in the
// split dialog's field.
struct SizeUnit {
    std::string_view name;
    std::int64_t bytes;
};
constexpr std::int64_t kKilo = 1000;
constexpr std::int64_t kKibi = 1024;
constexpr SizeUnit kSizeUnits[] = {
    {"", kKilo},
    {"b", 1},
    {"k", kKibi},
    {"kib", kKibi},
    {"kb", kKilo},
    {"m", kKibi* kKibi},
    {"mib", kKibi* kKibi},
    {"mb", kKilo* kKilo},
    {"g", kKibi* kKibi* kKibi},
    {"gib", kKibi* kKibi* kKibi},
    {"gb", kKilo* kKilo* kKilo},
    {"t", kKibi* kKibi* kKibi* kKibi},
    {"tib", kKibi* kKibi* kKibi* kKibi},
    {"tb", kKilo* kKilo* kKilo* kKilo},
};

std::optional<std::int64_t> UnitBytes(std::string_view unit) {
    std::string lower(unit);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const SizeUnit& u : kSizeUnits)
        if (u.name == lower) return u.bytes;
    return std::nullopt;
}

bool ApplySize(CliOptions& o, std::string_view v, std::string& error) {
    std::size_t digits = 0;
    while (digits < v.size() && v[digits] >= '0' && v[digits] <= '9') ++digits;
    std::int64_t count = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + digits, count);
    const std::optional<std::int64_t> unit = UnitBytes(v.substr(digits));
    // A size of 0 would write one empty piece and drop the file's data.
    if (digits == 0 || ec != std::errc() || !unit || count < 1 ||
        count > std::numeric_limits<std::int64_t>::max() / *unit) {
        error =
            "--size takes a whole number, at least 1, with no unit (KB of 1000 bytes) or one "
            "of K, M, G, T or KiB, MiB, GiB, TiB (powers of 1024), KB, MB, GB, TB (powers "
            "of 1000), B: '" +
            std::string(v) + "'";
        return false;
    }
    o.pieceBytes = count * *unit;
    o.parts.reset();
    return true;
}

bool ApplyParts(CliOptions& o, std::string_view v, std::string& error) {
    std::int64_t count = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), count);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size() || count < 1) {
        error = "--parts takes a whole number of pieces, at least 1: '" + std::string(v) + "'";
        return false;
    }
    o.parts = count;
    o.pieceBytes.reset();
    return true;
}

bool ApplyMedia(CliOptions& o, std::string_view v, std::string& error) {
    const MediaPreset* preset = FindMediaByName(v);
    if (preset == nullptr) {
        error = "unknown medium '" + std::string(v) + "'; one of:";
        for (const MediaPreset& p : kMediaPresets) {
            error += ' ';
            error += p.cliName;
        }
        return false;
    }
    o.pieceBytes = preset->PieceBytes();
    o.mediaName = std::string(v);
    return true;
}

// --floppy alone takes the setting's folder; --floppy=DIR names one for
// this run, which must be absolute like the setting.
bool ApplyFloppy(CliOptions& o, std::string_view v, std::string& error) {
    o.floppy = true;
    o.floppyDir.reset();
    if (v.data() == nullptr) return true;
    if (v.empty() || v[0] != '/') {
        error = "--floppy=DIR takes an absolute folder: '" + std::string(v) + "'";
        return false;
    }
    o.floppyDir = FloppyRootFolder(v);
    return true;
}

bool ApplyOutputDir(CliOptions& o, std::string_view v, std::string& error) {
    if (v.empty()) {
        error = "--output-dir needs a folder";
        return false;
    }
    o.outputDir = std::string(v);
    if (o.outputDir->back() != '/') o.outputDir->push_back('/');
    return true;
}

// The set file records the name alone; the join makes that file beside it.
bool ApplyName(CliOptions& o, std::string_view v, std::string& error) {
    if (v.empty() || v == "." || v == ".." || v.find('/') != std::string_view::npos) {
        error = "--name takes a file name without '/': '" + std::string(v) + "'";
        return false;
    }
    o.name = std::string(v);
    return true;
}

// --recovery N (volumes) or P% (a share of the pieces, rounded up).
bool ApplyRecovery(CliOptions& o, std::string_view v, std::string& error) {
    const bool percent = !v.empty() && v.back() == '%';
    const std::string_view digits = percent ? v.substr(0, v.size() - 1) : v;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const std::int64_t limit = percent ? 100 : kRecoveryVolumeLimit;
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value < 0 ||
        value > limit) {
        error =
            "--recovery takes a count of volumes from 0 to " + std::to_string(kRecoveryVolumeLimit);
        error += " or a share from 0% to 100%: '";
        error += v;
        error += "'";
        return false;
    }
    o.recovery.value = value;
    o.recovery.percent = percent;
    return true;
}

bool ApplyCipher(CliOptions& o, std::string_view v, std::string& error) {
    if (v == "age") {
        o.cipher = Cipher::kAge;
    } else if (v == "keystream") {
        o.cipher = Cipher::kKeystream;
    } else {
        error = "--cipher takes age or keystream: '" + std::string(v) + "'";
        return false;
    }
    return true;
}

// scrypt's cost doubles with each step: below 10 a guess costs next to
// nothing, and past 22 age itself refuses the file.
constexpr int kLeastWorkFactor = 10;
constexpr int kMostWorkFactor = 22;

bool ApplyWorkFactor(CliOptions& o, std::string_view v, std::string& error) {
    int value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size() || value < kLeastWorkFactor ||
        value > kMostWorkFactor) {
        error = "--work-factor takes a whole number from " + std::to_string(kLeastWorkFactor) +
                " to " + std::to_string(kMostWorkFactor) + ": '" + std::string(v) + "'";
        return false;
    }
    o.workFactor = value;
    return true;
}

// A switch or a text that the option stores as it is.
template <auto Member, bool Value>
bool SetFlag(CliOptions& o, std::string_view, std::string&) {
    o.*Member = Value;
    return true;
}

template <auto Member>
bool SetText(CliOptions& o, std::string_view v, std::string&) {
    o.*Member = std::string(v);
    return true;
}

using V = Value;

constexpr std::array<OptionSpec, 27> kOptions{{
    {"--size", 's', V::kRequired, kSplit, "size", ApplySize},
    {"--media", 'm', V::kRequired, kSplit, "size", ApplyMedia},
    {"--parts", '\0', V::kRequired, kSplit, "size", ApplyParts},
    {"--password-file", '\0', V::kRequired, kBoth | kVerify, "password",
     SetText<&CliOptions::passwordFile>},
    {"--ask-password", '\0', V::kNone, kBoth | kVerify, "password",
     SetFlag<&CliOptions::askPassword, true>},
    {"--cipher", '\0', V::kRequired, kSplit, "cipher", ApplyCipher},
    {"--work-factor", '\0', V::kRequired, kSplit, "work-factor", ApplyWorkFactor},
    {"--scramble", '\0', V::kRequired, kSplit, "scramble", SetText<&CliOptions::scrambleSeed>},
    {"--floppy", '\0', V::kOptional, kSplit, "destination", ApplyFloppy},
    {"--output-dir", 'o', V::kRequired, kBoth, "destination", ApplyOutputDir},
    {"--name", '\0', V::kRequired, kSplit, "name", ApplyName},
    {"--batch", '\0', V::kNone, kSplit, "batch", SetFlag<&CliOptions::makeBatch, true>},
    {"--no-batch", '\0', V::kNone, kSplit, "batch", SetFlag<&CliOptions::makeBatch, false>},
    {"--delete", 'd', V::kNone, kJoin, "delete", SetFlag<&CliOptions::deletePieces, true>},
    {"--keep", 'k', V::kNone, kJoin, "delete", SetFlag<&CliOptions::deletePieces, false>},
    {"--quiet", 'q', V::kNone, kBoth, "quiet", SetFlag<&CliOptions::quiet, true>},
    {"--verbose", 'v', V::kNone, kBoth, "quiet", SetFlag<&CliOptions::verbose, true>},
    {"--compress", '\0', V::kNone, kSplit, "compress", SetFlag<&CliOptions::compress, true>},
    {"--no-compress", '\0', V::kNone, kSplit, "compress", SetFlag<&CliOptions::compress, false>},
    {"--no-checksum", '\0', V::kNone, kSplit, "checksum", SetFlag<&CliOptions::noChecksum, true>},
    {"--stdout", '\0', V::kNone, kJoin, "destination", SetFlag<&CliOptions::toStdout, true>},
    {"--from-media", '\0', V::kNone, kJoin, "media", SetFlag<&CliOptions::fromMedia, true>},
    {"--verify-first", '\0', V::kNone, kJoin, "verify-first",
     SetFlag<&CliOptions::verifyFirst, true>},
    {"--keep-encrypted", '\0', V::kNone, kJoin, "keep-encrypted",
     SetFlag<&CliOptions::keepEncrypted, true>},
    {"--recovery", 'r', V::kRequired, kSplit, "recovery", ApplyRecovery},
    {"--script", '\0', V::kNone, kSplit, "script", SetFlag<&CliOptions::script, true>},
    {"--json", '\0', V::kNone, kBoth | kVerify, "json", SetFlag<&CliOptions::json, true>},
}};

const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& spec : kOptions)
        if (spec.name == name) return &spec;
    return nullptr;
}

const OptionSpec* FindShortOption(char letter) {
    for (const OptionSpec& spec : kOptions)
        if (spec.shortName != '\0' && spec.shortName == letter) return &spec;
    return nullptr;
}

// Whom each group has heard from: the option of the group given first.
using GroupsSeen = std::map<std::string_view, std::string_view>;

// Empty when `spec` may be applied (given as `shown`), else why not.
std::string Admit(const OptionSpec& spec, std::string_view shown, std::string_view command,
                  unsigned mask, GroupsSeen& groupsSeen) {
    if ((spec.commands & mask) == 0)
        return std::string(shown) + " does not apply to " + std::string(command);
    const auto [seen, first] = groupsSeen.emplace(spec.group, spec.name);
    if (!first && seen->second != spec.name)
        return std::string(shown) + " conflicts with " + std::string(seen->second) +
               " given before it";
    return {};
}

ParseResult Refuse(std::string error) {
    ParseResult r;
    r.error = std::move(error);
    return r;
}

ParseResult Accept(CliOptions options) {
    ParseResult r;
    r.ok = true;
    r.options = std::move(options);
    return r;
}

// The first word: which command, and which options apply to it. --help (or
// -h) and --version stand alone.
ParseResult ParseCommand(const std::vector<std::string_view>& args, unsigned& mask) {
    CliOptions o;
    const std::string_view command = args[0];
    if (command == "--help" || command == "-h" || command == "--version") {
        if (args.size() > 1) return Refuse(std::string(command) + " takes no arguments");
        o.command = command == "--version" ? Command::kVersion : Command::kHelp;
        return Accept(o);
    }
    if (command == "split") {
        o.command = Command::kSplit;
        mask = kSplit;
    } else if (command == "join") {
        o.command = Command::kJoin;
        mask = kJoin;
    } else if (command == "verify") {
        o.command = Command::kVerify;
        mask = kVerify;
    } else {
        return Refuse("unknown command '" + std::string(command) + "'");
    }
    return Accept(o);
}

// One long option at args[i], with its value from the same word after '='
// or from the next word (then i moves past it). Empty when it was taken.
std::string ApplyOption(const std::vector<std::string_view>& args, std::size_t& i, unsigned mask,
                        GroupsSeen& groupsSeen, CliOptions& o) {
    const std::string_view arg = args[i];
    const std::size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const OptionSpec* spec = FindOption(name);
    if (spec == nullptr) return "unknown option '" + std::string(name) + "'";
    std::string refusal = Admit(*spec, name, args[0], mask, groupsSeen);
    if (!refusal.empty()) return refusal;
    // An option given without a value passes a view with no data, so that
    // "--floppy=" (an empty value) can be told from "--floppy".
    std::string_view value;
    if (eq != std::string_view::npos) {
        if (spec->value == Value::kNone) return std::string(name) + " takes no value";
        value = arg.substr(eq + 1);
    } else if (spec->value == Value::kRequired) {
        if (i + 1 >= args.size()) return std::string(name) + " needs a value";
        value = args[++i];
    }
    std::string error;
    if (!spec->apply(o, value, error)) return error;
    return {};
}

// Short options at args[i], as getopt reads them: switches may share one
// word ("-qk"), and the one that takes a value takes the rest of the word
// ("-s10M") or else the next word.
std::string ApplyShortOptions(const std::vector<std::string_view>& args, std::size_t& i,
                              unsigned mask, GroupsSeen& groupsSeen, CliOptions& o) {
    const std::string_view arg = args[i];
    for (std::size_t at = 1; at < arg.size(); ++at) {
        const std::string shown = std::string("-") + arg[at];
        const OptionSpec* spec = FindShortOption(arg[at]);
        if (spec == nullptr) return "unknown option '" + shown + "'";
        std::string refusal = Admit(*spec, shown, args[0], mask, groupsSeen);
        if (!refusal.empty()) return refusal;
        std::string_view value;
        if (spec->value == Value::kRequired) {
            if (at + 1 < arg.size()) {
                value = arg.substr(at + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return shown + " needs a value";
            }
            at = arg.size();
        }
        std::string error;
        if (!spec->apply(o, value, error)) return error;
    }
    return {};
}

// The words after the command: options, and the operands between and after
// them ("--" ends the options). --help or -h anywhere asks for the help alone.
ParseResult ParseWords(const std::vector<std::string_view>& args, unsigned mask, CliOptions o,
                       std::vector<std::string_view>& operands) {
    GroupsSeen groupsSeen;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            o.command = Command::kHelp;
            return Accept(o);
        }
        const std::string error = arg[1] == '-' ? ApplyOption(args, i, mask, groupsSeen, o)
                                                : ApplyShortOptions(args, i, mask, groupsSeen, o);
        if (!error.empty()) return Refuse(error);
    }
    return Accept(o);
}

// A split of standard input ("-"): standard input holds the data alone,
// and nothing but the data can be read from it.
std::string CheckStandardInput(const CliOptions& o) {
    const bool piped = std::find(o.files.begin(), o.files.end(), "-") != o.files.end();
    if (!piped) return o.name ? "--name applies only to a split of standard input (-)" : "";
    if (o.files.size() > 1) return "- (standard input) is split alone, not with other FILEs";
    if (!o.name) return "a split of standard input (-) needs --name NAME, the name of the data";
    if (o.floppy)
        return "--floppy cannot take standard input (-): a piece on a full disk is written "
               "again from its start, and a pipe cannot go back";
    if (o.compress.value_or(false)) return "--compress does not apply to standard input (-)";
    // The volumes are computed from the pieces once all of them are
    // written, and how many a share means from a size a pipe does not tell.
    if (o.parts) return "--parts does not apply to standard input (-): its size is not known";
    if (o.recovery.value > 0)
        return "--recovery does not apply to standard input (-): the number of pieces is not "
               "known before the data end";
    if (o.passwordFile == "-")
        return "--password-file - cannot be read: standard input holds the data (-)";
    return "";
}

// What each command needs once every word is read.
ParseResult CheckCommand(std::string_view command, CliOptions o,
                         const std::vector<std::string_view>& operands) {
    if (o.command == Command::kSplit && !o.pieceBytes && !o.parts)
        return Refuse("split needs --size, --media or --parts");
    const char* what = o.command == Command::kSplit ? "FILE" : "SETFILE";
    if (operands.empty()) return Refuse(std::string(command) + " needs a " + what);
    // A split packs several files into one archive and splits that.
    if (operands.size() > 1 && o.command != Command::kSplit)
        return Refuse(std::string(command) + " takes exactly one " + what + ", not " +
                      std::to_string(operands.size()));
    // The document lists the set's files, which the media taken out hold;
    // and standard output cannot carry it beside the joined data.
    if (o.json && (o.floppy || o.fromMedia || o.toStdout))
        return Refuse(std::string("--json does not apply with ") + (o.floppy      ? "--floppy"
                                                                    : o.fromMedia ? "--from-media"
                                                                                  : "--stdout"));
    // Without a password nothing is enciphered, so a choice of how is
    // more likely a forgotten password than a wish.
    if ((o.cipher || o.workFactor) && !o.Encrypted())
        return Refuse(std::string(o.cipher ? "--cipher" : "--work-factor") +
                      " needs a password (--password-file or --ask-password)");
    if (o.workFactor && o.cipher == Cipher::kKeystream)
        return Refuse("--work-factor applies to the age cipher, not to --cipher keystream");
    // cat cannot undo the keystream, and the pieces of a floppy split are
    // never side by side; the age stream's pieces join into the age file.
    if (o.script && ((o.Encrypted() && o.cipher == Cipher::kKeystream) || o.floppy))
        return Refuse(std::string("--script joins with cat, which cannot ") +
                      (o.floppy ? "gather the disks of --floppy" : "undo the keystream"));
    if (o.command == Command::kJoin) {
        // The earlier media are out of reach once taken out, and a stream
        // has no file to show for the pieces it would have cost.
        if (o.fromMedia && !o.outputDir)
            return Refuse("--from-media needs --output-dir: the set's media are changed");
        if (o.fromMedia && o.verifyFirst)
            return Refuse("--verify-first cannot check a set spread over several media");
        if (o.deletePieces.value_or(false) && (o.fromMedia || o.toStdout))
            return Refuse(std::string("--delete does not apply with ") +
                          (o.toStdout ? "--stdout" : "--from-media"));
    }
    o.file = std::string(operands[0]);
    o.files.assign(operands.begin(), operands.end());
    // The parts are of the file split: an archive's size is known only
    // once it is packed.
    if (o.parts && (o.files.size() > 1 || o.compress.value_or(false)))
        return Refuse("--parts cuts a single FILE as it is, not an archive of several");
    if (o.command == Command::kSplit) {
        const std::string error = CheckStandardInput(o);
        if (!error.empty()) return Refuse(error);
    }
    return Accept(o);
}

}  // namespace

ParseResult ParseArgs(const std::vector<std::string_view>& args) {
    if (args.empty()) return Refuse("no command given");
    unsigned mask = 0;
    ParseResult result = ParseCommand(args, mask);
    if (!result.ok || mask == 0) return result;
    std::vector<std::string_view> operands;
    result = ParseWords(args, mask, result.options, operands);
    if (!result.ok || result.options.command == Command::kHelp) return result;
    return CheckCommand(args[0], result.options, operands);
}

}  // namespace cleavix::cli
