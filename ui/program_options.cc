#include "ui/program_options.h"

namespace cleavix {

ProgramQuestion QuestionOf(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return ProgramQuestion::kNone;
    if (arguments[0] == "--help" || arguments[0] == "-h") return ProgramQuestion::kHelp;
    if (arguments[0] == "--version") return ProgramQuestion::kVersion;
    return ProgramQuestion::kNone;
}

std::string AnswerOf(ProgramQuestion question) {
    switch (question) {
        case ProgramQuestion::kHelp:
            return "Usage: cleavix [FILE...]\n"
                   "       cleavix --help | -h | --version\n"
                   "\n"
                   "Opens the window for splitting files into pieces and joining them back.\n"
                   "A set file info.set as the only FILE opens the join dialog; any other FILEs\n"
                   "open the split dialog with them listed. Each argument is one path, spaces\n"
                   "included (a file named --help is ./--help). For a terminal, see\n"
                   "cleavix-cli --help.\n";
        case ProgramQuestion::kVersion:
            return std::string("cleavix ") + CLEAVIX_VERSION + "\n";
        case ProgramQuestion::kNone:
            break;
    }
    return {};
}

}  // namespace cleavix
