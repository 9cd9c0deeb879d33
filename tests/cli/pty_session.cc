#include "tests/cli/pty_session.h"

namespace cleavix::cli {
namespace {

std::vector<std::string> CliArgs(const std::vector<std::string>& args) {
    std::vector<std::string> all{CLEAVIX_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

std::vector<std::string> CliEnvironment(const std::string& scratch,
                                        const std::vector<std::string>& language) {
    std::vector<std::string> all{"XDG_CONFIG_HOME=" + scratch + ".config", "HOME=" + scratch,
                                 "TERM=dumb"};
    all.insert(all.end(), language.begin(), language.end());
    return all;
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& args, const std::string& scratch,
                       const std::vector<std::string>& language)
    : TerminalProgram(CliArgs(args), CliEnvironment(scratch, language)) {}

}  // namespace cleavix::cli
