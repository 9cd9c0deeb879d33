#include "ui/window/document_target.h"

#include <filesystem>
#include <string>
#include <vector>

#include "common/path_helpers.h"
#include "common/translation.h"
#include "platform/program_lookup.h"

namespace cleavix {

bool IsAddress(std::string_view target) {
    const auto colon = target.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = target[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

int CheckDocumentTarget(std::string_view target) {
    if (target.empty()) return 1;
    if (IsAddress(target)) return 0;
    std::error_code error;
    // Through links, as the opener would follow them.
    return std::filesystem::is_regular_file(std::filesystem::path(target), error) ? 0 : 1;
}

std::string FindOpener(std::string_view target, const std::vector<std::string>& environment) {
    // A document of a set on a stick may lie beside an "xdg-open" of its own.
    const std::string avoid = IsAddress(target) ? std::string() : DirectoryPart(target);
    return FindProgram("xdg-open", ProgramSearchPath(environment), avoid);
}

int SpawnXdgOpen(std::string_view target, ProcessRunner& runner) {
    std::vector<std::string> environment = UserEnvironment();
    const std::string opener = FindOpener(target, environment);
    if (opener.empty()) return -1;
    std::string argument(target);
    // A path that starts with '-' would read as an option.
    if (!IsAddress(argument) && !argument.empty() && argument[0] == '-') argument = "./" + argument;
    ProcessSpec spec;
    spec.program = opener;
    spec.arguments = {"xdg-open", argument};
    spec.environment = std::move(environment);
    const ProcessStart started = runner.Start(spec);
    return started.ok() ? started.id : -1;
}

}  // namespace cleavix
