#include "platform/processors.h"

#include <algorithm>
#include <thread>

namespace cleavix {

int ProcessorCount() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace cleavix
