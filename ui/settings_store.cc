#include "ui/app_state.h"

namespace cleavix {

SettingsStore RealSettingsStore(FileSystem& files) {
    SettingsStore store;
    store.load = [&files](SettingsRecord& record, FailureDetail* detail) {
        return LoadSettings(record, files, detail);
    };
    store.save = [&files](const SettingsRecord& record, FailureDetail* detail) {
        return SaveSettings(record, files, detail);
    };
    return store;
}

}  // namespace cleavix
