#pragma once
// Passwords are overwritten before their memory is given back.

#include <string>

namespace cleavix {

// Overwrites a password's bytes and leaves it empty.
void WipePassword(std::string& password);

// Wipes a password when it goes out of scope, on every way out.
class WipeOnExit {
  public:
    explicit WipeOnExit(std::string& password) : password_(password) {}
    ~WipeOnExit() { WipePassword(password_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

  private:
    std::string& password_;
};

}  // namespace cleavix
