#pragma once
// A folder made read-only for a test's lifetime: by its mode for a user, by
// a read-only bind mount of it for root, whom no mode stops.

#include <string>

namespace cleavix {

class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const std::string& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    // false where neither could be had (mounting refused): the test skips.
    bool holds() const;

  private:
    std::string folder_;
    bool mounted_ = false;
};

}  // namespace cleavix
