#include "tests/support/scoped_path.h"

#include <cstdlib>

namespace cleavix {

ScopedPath::ScopedPath(const std::string& path) {
    if (const char* old = std::getenv("PATH")) {
        old_ = old;
        had_ = true;
    }
    setenv("PATH", path.c_str(), 1);
}

ScopedPath::~ScopedPath() {
    if (had_) {
        setenv("PATH", old_.c_str(), 1);
    } else {
        unsetenv("PATH");
    }
}

}  // namespace cleavix
