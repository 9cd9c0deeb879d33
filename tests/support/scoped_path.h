#pragma once
// PATH set for one test, so that a program is found where the test put it,
// or not at all; the old value comes back at the end.

#include <string>

namespace cleavix {

class ScopedPath {
  public:
    explicit ScopedPath(const std::string& path);
    ~ScopedPath();
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

  private:
    std::string old_;
    bool had_ = false;
};

}  // namespace cleavix
