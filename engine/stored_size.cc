#include "engine/stored_size.h"

#include <limits>

#include "age/head.h"
#include "age/stream_layout.h"

namespace cleavix {

bool SplitsIntoAgeStream(const JobRequest& request, const SettingsRecord& settings) {
    return !request.noPassword && request.cipher == Cipher::kAge &&
           !SwitchIsOn(settings.keyEnabled) && !request.keyText.empty();
}

std::int64_t StoredSplitSize(const JobRequest& request, const SettingsRecord& settings,
                             std::int64_t fileBytes) {
    if (fileBytes < 0 || !SplitsIntoAgeStream(request, settings)) return fileBytes;
    const age::StreamLayout layout(age::PassphraseHeadSize(request.ageWorkFactor));
    const std::uint64_t sealed = layout.SealedSize(static_cast<std::uint64_t>(fileBytes));
    // The tags of a file near the largest size take the stream past it.
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(sealed < kLargest ? sealed : kLargest);
}

}  // namespace cleavix
