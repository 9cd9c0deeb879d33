#pragma once
// The user's home folder, where the configuration folder lies by default.

#include <string>

namespace cleavix {

// $HOME when it is an absolute path, else the user database's entry for
// this user; empty when neither gives one.
std::string HomeFolder();

}  // namespace cleavix
