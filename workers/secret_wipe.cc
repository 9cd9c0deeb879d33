#include "workers/secret_wipe.h"

namespace cleavix {

void WipePassword(std::string& password) {
    // volatile keeps the compiler from dropping stores to memory about to die.
    volatile char* bytes = password.data();
    for (std::size_t i = 0; i < password.size(); ++i) bytes[i] = 0;
    password.clear();
}

}  // namespace cleavix
