#pragma once
// What a finished split or join made or read, as --verbose lists it on
// standard error and --json prints it on standard output.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace cleavix::cli {

struct SummaryFile {
    std::string name;
    std::int64_t size = -1;  // -1: not there
    std::string sha256;      // lower-case hex; empty when not known
};

struct JobSummary {
    std::string command;  // "split" or "join"
    std::string folder;   // the set's folder, ending with '/'
    bool checksumRead = false;
    std::int64_t pieceSize = 0;
    std::int64_t joinedSize = 0;
    std::vector<SummaryFile> pieces;
    std::vector<SummaryFile> volumes;  // the recovery volumes and their index
    std::vector<std::string> rebuilt;  // join: pieces the volumes made again
    SummaryFile joined;                // join: the file it made
};

// The set in `folder` as its checksum file describes it, with each piece's
// size as it lies there now. checksumRead is false when the file is absent
// or damaged; the lists are then empty.
JobSummary SummarizeSet(FileSystem& files, const std::string& folder);

// One line a file: "NAME: SIZE bytes".
void PrintSummaryLines(std::FILE* out, const JobSummary& summary);

// The document of the --json section of docs/cli.md, on one line.
std::string JobSummaryJson(const JobSummary& summary, int exitStatus);
void PrintSummaryJson(std::FILE* out, const JobSummary& summary, int exitStatus);

// The folder of the set file at `setFile`, ending with '/'.
std::string SetFolder(const std::string& setFile);

// A JSON string for `text`, quotes included; bytes that are not UTF-8
// become U+FFFD so that the document stays valid.
std::string JsonString(const std::string& text);

}  // namespace cleavix::cli
