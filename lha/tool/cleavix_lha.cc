// cleavix-lha: the archiver library from the command line. The commands and
// their options are in UsageText; exit status 0 when all of it succeeded, 1
// when some or all of it failed, 2 when the command line was refused.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lha/archive_files.h"

namespace {

using namespace cleavix::lha;

constexpr int kUsageError = 2;

// Opens /dev/null on each of descriptors 0 to 2 that is closed, before any
// file is opened: otherwise an archive or an extracted file would take the
// place of standard output or error, and the listing or the report would be
// written into it. The library stands alone, so the programs' own helper is
// not used here. False when /dev/null cannot be opened.
bool OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0) return false;
        if (opened != fd) {
            const bool moved = dup2(opened, fd) == fd;
            close(opened);
            if (!moved) return false;
        }
    }
    return true;
}

const char* UsageText() {
    return "Usage:\n"
           "  cleavix-lha a [-r] [-lh5- | -lh6- | -lh7-] ARCHIVE FILE...\n"
           "  cleavix-lha x ARCHIVE [FOLDER]\n"
           "  cleavix-lha e ARCHIVE FOLDER\n"
           "  cleavix-lha l ARCHIVE\n"
           "  cleavix-lha v ARCHIVE\n"
           "  cleavix-lha t ARCHIVE\n"
           "  cleavix-lha d ARCHIVE NAME...\n"
           "  cleavix-lha p ARCHIVE [NAME...]\n"
           "  cleavix-lha --help | -h | --version\n"
           "\n"
           "  a   add each FILE under its base name, creating ARCHIVE if needed; a\n"
           "      folder goes in with everything in it (symbolic links and special\n"
           "      files inside it are left out and named)\n"
           "      -r            the same (folders are always added with their tree)\n"
           "      -lh5-         8 KiB window (the default)\n"
           "      -lh6-, -lh7-  32 KiB and 64 KiB windows: smaller, read by fewer programs\n"
           "  x   extract with the stored folders into FOLDER (default: here)\n"
           "  e   extract every file into FOLDER, without the stored folders\n"
           "  l   list sizes, ratio, method, time, CRC and path; v adds system and level\n"
           "  t   test every entry's CRC\n"
           "  d   delete the entries of each NAME (a stored path or folder)\n"
           "  p   print the named entries (all files by default) to standard output\n"
           "\n"
           "Exit status: 0 success, 1 the job failed or only partly succeeded, 2 usage\n"
           "error.\n";
}

int UsageError(const std::string& why) {
    std::fprintf(stderr, "cleavix-lha: %s\nTry 'cleavix-lha --help'.\n", why.c_str());
    return kUsageError;
}

unsigned long long N(uint64_t n) {
    return static_cast<unsigned long long>(n);
}

// A folder named to `a` goes in with its tree, as lha users expect; -r
// stays accepted for the command lines written for it.
AddOptions ToolAddOptions() {
    AddOptions options;
    options.recursive = true;
    return options;
}

struct Command {
    std::string name;
    AddOptions add = ToolAddOptions();
    std::string archive;
    std::vector<std::string> rest;
};

// Options come between the command and the archive. Returns why the command
// line is refused, or nothing when it is taken.
std::string Parse(int argc, char** argv, Command* c) {
    int i = 2;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        const std::string o = argv[i];
        if (c->name != "a") return "unknown option " + o;
        if (o == "-r") {
            c->add.recursive = true;
        } else if (o == "-lh5-" || o == "-lh6-" || o == "-lh7-") {
            c->add.method = argv[i];
        } else {
            return "unknown option " + o;
        }
    }
    if (i >= argc) return "no archive named";
    c->archive = argv[i++];
    c->rest.assign(argv + i, argv + argc);
    const size_t n = c->rest.size();
    const std::string& k = c->name;
    bool fits = (k == "a" && n >= 1) || (k == "x" && n <= 1) || (k == "e" && n == 1) ||
                ((k == "l" || k == "v" || k == "t") && n == 0) || (k == "d" && n >= 1) || k == "p";
    if (!fits) return "wrong number of arguments for " + k;
    return "";
}

int Run(const Command& c) {
    Counts counts;
    Outcome outcome;
    const std::string& k = c.name;
    if (k == "a") {
        outcome = AddFiles(c.archive, c.rest, c.add, &counts);
        std::printf("%llu added", N(counts.done));
        if (counts.skipped) std::printf(", %llu left out", N(counts.skipped));
    } else if (k == "x" || k == "e") {
        ExtractOptions options;
        options.withFolders = k == "x";
        outcome = ExtractArchive(c.archive, c.rest.empty() ? "." : c.rest[0], options, &counts);
        std::printf("%llu extracted", N(counts.done));
        if (counts.skipped) std::printf(", %llu folders skipped", N(counts.skipped));
    } else if (k == "t") {
        outcome = TestAll(c.archive, &counts);
        std::printf("%llu tested", N(counts.done));
    } else if (k == "l" || k == "v") {
        std::string listing;
        outcome = ListAll(c.archive, k == "v", &listing);
        std::fputs(listing.c_str(), stdout);
        std::fputs(outcome.report().c_str(), stderr);
        return outcome.ok() ? 0 : 1;
    } else if (k == "d") {
        outcome = DeleteEntries(c.archive, c.rest, &counts);
        std::printf("%llu deleted", N(counts.done));
    } else if (k == "p") {
        std::fflush(stdout);
        outcome = PrintEntries(c.archive, c.rest, STDOUT_FILENO, &counts);
        std::fputs(outcome.report().c_str(), stderr);
        return outcome.ok() ? 0 : 1;
    }
    if (counts.failed) std::printf(", %llu failed", N(counts.failed));
    std::printf("\n");
    std::fflush(stdout);
    std::fputs(outcome.report().c_str(), stderr);
    return outcome.ok() ? 0 : 1;
}

// Output that never arrived (a full disk, a closed pipe) fails a command that
// otherwise worked.
bool CloseOutput() {
    const bool failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    int error = errno;
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    if (error == 0) error = errno;
    if (!failedBefore && flushed && closed) return true;
    std::fprintf(stderr, "cleavix-lha: standard output: %s\n",
                 error != 0 ? std::strerror(error) : "write error");
    return false;
}

int RunCommandLine(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("cleavix-lha %s\n", CLEAVIX_VERSION);
        return 0;
    }
    if (argc < 2) return UsageError("no command given");
    Command c;
    c.name = argv[1];
    static const char* const kCommands[] = {"a", "x", "e", "l", "v", "t", "d", "p"};
    bool known = false;
    for (const char* k : kCommands) known = known || c.name == k;
    if (!known) return UsageError("unknown command " + c.name);
    const std::string refused = Parse(argc, argv, &c);
    if (!refused.empty()) return UsageError(refused);
    return Run(c);
}

}  // namespace

int main(int argc, char** argv) {
    if (!OpenClosedStandardDescriptors()) return 1;
    const int status = RunCommandLine(argc, argv);
    if (!CloseOutput() && status == 0) return 1;
    return status;
}
