#pragma once
// What the command line asked for, before anything is opened.

#include <cstdint>
#include <optional>
#include <string>

namespace cleavix::cli {

enum class Command { None, Split, Join, Help, Version };

struct CliOptions {
    Command command = Command::None;
    std::optional<std::int64_t> sizeKB;       // from --size, or from --media
    std::string mediaName;                    // --media as given, for messages
    std::optional<std::string> passwordFile;  // "-" is standard input
    bool askPassword = false;
    std::optional<std::string> scrambleSeed;
    bool floppy = false;
    std::optional<bool> makeBatch;     // answer to the self-join question
    std::optional<bool> deletePieces;  // answer to the deletion question
    bool quiet = false;
    std::string file;  // FILE of a split, SETFILE of a join

    bool Encrypted() const { return passwordFile.has_value() || askPassword; }
};

}  // namespace cleavix::cli
