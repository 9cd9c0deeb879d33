#pragma once
// The seven persisted settings, as the program uses them. How the settings
// file spells them is the settings library's business alone.

#include <cstdint>
#include <string>
#include <string_view>

namespace cleavix {

inline constexpr const char* kDefaultFloppyRoot = "/media/floppy/";

// One of the four switches. A file may hold, besides a plain on or off, a
// word that names neither (hand-edited, or emptied by a stray space): that
// switch is Unstated, off to every job, yet shown ON by the settings dialog,
// and a split asks no question about a batch file for it.
enum class Switch { kOn, kOff, kUnstated };

inline bool SwitchIsOn(Switch value) {
    return value == Switch::kOn;
}

struct SettingsRecord {
    Switch guideNotices = Switch::kOn;
    Switch errorNotices = Switch::kOn;
    Switch compressAlways = Switch::kOn;
    Switch keyEnabled = Switch::kOff;
    std::string settingsKey;
    std::string floppyRoot = kDefaultFloppyRoot;
    // The recovery volumes the desktop program's splits leave beside their
    // pieces, 0 for none; never more than a split writes.
    std::int64_t recoveryVolumes = 0;
};

// The folder a floppy root names, as the pieces' paths are built on it: an
// empty root means the default, as the settings dialog takes it on OK, and a
// root without its final '/' (an older or hand-edited file) gets one.
inline std::string FloppyRootFolder(std::string_view root) {
    if (root.empty()) return kDefaultFloppyRoot;
    std::string folder(root);
    if (folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace cleavix
