#pragma once
// A fresh folder for one test, removed with everything in it at the end, and
// small functions to put bytes into files and take them out again.

#include <cstdint>
#include <string>
#include <vector>

namespace cleavix {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Ends with '/'.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const;

  private:
    std::string path_;
};

// The names in any folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder);

void WriteBytes(const std::string& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
bool FileExists(const std::string& path);
// Bytes that differ from position to position and from seed to seed, so that
// a shifted or swapped block never compares equal.
std::string PatternBytes(std::int64_t size, unsigned seed = 1);

}  // namespace cleavix
