// Shared pieces of the archiver tests: sample data, archives in memory, temporary
// folders, whole-file reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lha/lha.h"
#include "lha/outcome.h"
#include "lha/streams.h"

namespace cleavix::lha::test {

using Bytes = std::vector<uint8_t>;

Bytes RandomBytes(size_t n, uint32_t seed);
// Words drawn from a small vocabulary: compresses like prose.
Bytes TextBytes(size_t n, uint32_t seed);
// Bytes from a skewed distribution without repeats: many literals per block.
Bytes SkewedBytes(size_t n, uint32_t seed);

struct Entry {
    std::string name;
    Bytes data;
};

// Writes the entries into one archive; fails the test on any error.
Bytes MakeArchive(const std::vector<Entry>& entries, const char* method = "-lh5-");

// Reads every entry back; returns the first failure, or kOk (kEnd mapped to kOk).
Status ReadArchive(const Bytes& archive, std::vector<Entry>* entries,
                   std::vector<EntryInfo>* infos = nullptr, size_t readPiece = 0);

// Gives at most `piece` bytes per Read, to test the buffering.
class TrickleInput : public MemoryInput {
  public:
    TrickleInput(const Bytes& b, size_t piece) : MemoryInput(b.data(), b.size()), piece_(piece) {}
    int64_t Read(void* buffer, size_t size) override {
        return MemoryInput::Read(buffer, size < piece_ ? size : piece_);
    }

  private:
    size_t piece_;
};

class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }  // ends with '/'

  private:
    std::string path_;
};

// An extraction's folder "out/" holding a symbolic link, named as a stored
// folder of the archive under test, to a folder "elsewhere/" beside it: the
// link someone plants to make an extraction write outside its folder.
struct PlantedLink {
    explicit PlantedLink(const std::string& linkName);
    TempDir parent;
    std::string folder;     // parent + "out/"
    std::string elsewhere;  // parent + "elsewhere/"
};

Bytes ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const Bytes& data);
bool FileExists(const std::string& path);
bool HaveTool(const char* name);
// Runs a shell command, returning its exit status.
int Run(const std::string& command);

// Appends a file-level operation's report to *report; whether it succeeded.
bool Told(const Outcome& outcome, std::string* report);

}  // namespace cleavix::lha::test
