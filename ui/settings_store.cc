#include "ui/app_state.h"

namespace cleavix {

SettingsStore RealSettingsStore() {
    SettingsStore store;
    store.load = [](SettingsRecord& record) { return LoadSettings(record); };
    store.save = [](const SettingsRecord& record) { return SaveSettings(record); };
    return store;
}

}  // namespace cleavix
