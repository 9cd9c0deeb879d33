#include "common/progress_text.h"

#include <cinttypes>
#include <cstdio>

namespace cleavix {

std::string ProgressMegabytes(std::int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ".%01d", bytes / 1000000,
                  static_cast<int>(bytes % 1000000 / 100000));
    return text;
}

std::string ProgressClock(std::int64_t seconds) {
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%" PRId64 ":%02d:%02d", seconds / 3600,
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(seconds / 60),
                      static_cast<int>(seconds % 60));
    return text;
}

int ProgressColumns(std::string_view text) {
    int columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        columns += length >= 3 ? 2 : 1;
        i += length;
    }
    return columns;
}

}  // namespace cleavix
