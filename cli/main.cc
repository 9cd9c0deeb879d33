// cleavix-cli: splits and joins from a terminal with the desktop program's
// engine.

#include <clocale>
#include <cstdio>
#include <string_view>
#include <vector>

#include "args.h"
#include "console.h"
#include "join_command.h"
#include "platform/posix_file_system.h"
#include "platform/program_paths.h"
#include "platform/standard_descriptors.h"
#include "platform/terminal_io.h"
#include "settings_command.h"
#include "split_command.h"
#include "standard_output.h"
#include "verify_command.h"

namespace {

int RunCommand(const std::vector<std::string_view>& args, std::FILE* out) {
    using namespace cleavix::cli;
    if (!args.empty() && args[0] == "settings") {
        cleavix::PosixFileSystem files;
        return RunSettingsCommand({args.begin() + 1, args.end()}, files, stdin, out, stderr);
    }
    const ParseResult parsed = ParseArgs(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "cleavix-cli: %s\nTry 'cleavix-cli --help'.\n", parsed.error.c_str());
        return kExitUsage;
    }
    Console console(stderr, cleavix::IsTerminal(cleavix::kStandardError));
    switch (parsed.options.command) {
        case Command::kHelp:
            std::fputs(UsageText().c_str(), out);
            return kExitSuccess;
        case Command::kVersion:
            std::fprintf(out, "cleavix-cli %s\n", CLEAVIX_VERSION);
            return kExitSuccess;
        case Command::kSplit:
            return RunSplitCommand(parsed.options, console, out);
        case Command::kJoin:
            return RunJoinCommand(parsed.options, console, out);
        case Command::kVerify:
            return RunVerifyCommand(parsed.options, console, out);
        case Command::kNone:
            break;
    }
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace cleavix::cli;
    // Before anything opens a file: a closed standard error would otherwise
    // be the first file opened, and the notices would go into it.
    if (!cleavix::OpenClosedStandardDescriptors()) return kExitJobFailed;
    // The user's locale for the system's own texts (the reasons of a
    // failure), then the program's language and its catalog: English where
    // the terminal's character set cannot show Japanese.
    std::setlocale(LC_ALL, "");
    {
        cleavix::PosixFileSystem files;
        cleavix::UseTerminalLanguageOfEnvironment(files, cleavix::ProgramFolder());
    }
    // Everything the tool prints goes through one stream that keeps the
    // reason of its first failed write.
    std::FILE* out = OpenOutput(cleavix::kStandardOutput);
    if (out == nullptr) out = stdout;
    const int status = RunCommand({argv + 1, argv + argc}, out);
    // Output that never arrived fails a command that otherwise worked.
    if (!CloseOutput(out, stderr) && status == kExitSuccess) return kExitJobFailed;
    return status;
}
