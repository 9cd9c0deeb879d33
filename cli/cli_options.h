#pragma once
// What the command line asked for, before anything is opened.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/job_record.h"

namespace cleavix::cli {

enum class Command { kNone, kSplit, kJoin, kVerify, kHelp, kVersion };

struct CliOptions {
    Command command = Command::kNone;
    std::optional<std::int64_t> pieceBytes;  // from --size, or from --media
    std::string mediaName;                   // --media as given, for messages
    // --parts N: the piece size is worked out from the size of what the
    // pieces hold (the FILE, or its age stream) once it is known,
    // ceil(size / N).
    std::optional<std::int64_t> parts;
    std::optional<std::string> passwordFile;  // "-" is standard input
    bool askPassword = false;
    std::optional<std::string> scrambleSeed;
    bool floppy = false;
    std::optional<std::string> floppyDir;  // --floppy=DIR, with its final '/'; else the setting
    std::optional<bool> makeBatch;         // answer to the self-join question
    std::optional<bool> deletePieces;      // answer to the deletion question
    bool quiet = false;
    // --verbose: once the job is done, a line for every file it made or
    // read, with its size.
    bool verbose = false;
    // --json: the end of the job as one JSON document on standard output.
    bool json = false;
    // --compress (true: archive even a single FILE) or --no-compress (false:
    // not for this run, whatever compressAlways says).
    std::optional<bool> compress;
    bool noChecksum = false;  // no checksum file beside the set file
    bool script = false;      // the shell script auto.sh beside the set file
    // --output-dir DIR, with its final '/': where a split puts its files, or
    // a join the joined file, instead of beside the source or the set file.
    std::optional<std::string> outputDir;
    // --name NAME: what the set file records for data from standard input.
    std::optional<std::string> name;
    bool fromMedia = false;      // join: the pieces lie on several media, asked for in turn
    bool toStdout = false;       // join: the joined data go to standard output
    bool verifyFirst = false;    // join: the whole set is checked before the join writes
    bool keepEncrypted = false;  // join: an age set is joined as the age file it is
    RecoveryAmount recovery;     // --recovery N or P%
    // split --cipher: how a password enciphers the pieces; unset, age.
    std::optional<Cipher> cipher;
    // split --work-factor: scrypt's work factor for the age stream.
    std::optional<int> workFactor;
    std::string file;                // (first) FILE of a split, SETFILE of a join or verify
    std::vector<std::string> files;  // every FILE of a split

    bool Encrypted() const { return passwordFile.has_value() || askPassword; }
    // The data come from standard input (FILE "-").
    bool FromStandardInput() const { return command == Command::kSplit && file == "-"; }
};

}  // namespace cleavix::cli
