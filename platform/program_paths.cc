#include "platform/program_paths.h"

#include <unistd.h>

#include <functional>
#include <string_view>
#include <vector>

#include "common/language.h"
#include "common/path_helpers.h"
#include "common/translation.h"
#include "platform/locale_charset.h"

namespace cleavix {

std::string ProgramFolder() {
    // readlink does not say how long the target is, so grow until it fits.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return DirectoryPart(std::string(buffer.data(), static_cast<std::size_t>(n)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string DataFolder(FileSystem& files, const std::string& programFolder) {
    const std::string installed = programFolder + "../share/cleavix/";
    if (files.Stat(installed).isDirectory) return installed;
    return programFolder;
}

std::string LocaleFolder(const std::string& programFolder) {
    return programFolder + "../share/locale/";
}

namespace {

// Whether the catalog of a language is installed in `folder`.
std::function<bool(std::string_view)> CatalogIn(FileSystem& files, const std::string& folder) {
    return [&files, folder](std::string_view candidate) {
        const std::string catalog =
            folder + std::string(candidate) + "/LC_MESSAGES/" + kTextDomain + ".mo";
        return files.Stat(catalog).exists();
    };
}

}  // namespace

std::string UseLanguageOfEnvironment(FileSystem& files, const std::string& programFolder) {
    const std::string folder = LocaleFolder(programFolder);
    const std::string language =
        ChooseLanguage(ReadLanguageEnvironment(), CatalogIn(files, folder));
    UseLanguage(language, folder);
    return language;
}

std::string UseTerminalLanguageOfEnvironment(FileSystem& files, const std::string& programFolder) {
    const std::string folder = LocaleFolder(programFolder);
    const std::string language = ChooseTerminalLanguage(
        ReadLanguageEnvironment(), CatalogIn(files, folder), LocaleWritesUtf8());
    UseLanguage(language, folder);
    return language;
}

}  // namespace cleavix
