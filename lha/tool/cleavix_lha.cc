// cleavix-lha: the archiver library from the command line.
//   cleavix-lha a ARCHIVE FILE...   add each FILE under its base name
//   cleavix-lha e ARCHIVE FOLDER    extract every file into FOLDER, safely
//   cleavix-lha l ARCHIVE           list
//   cleavix-lha t ARCHIVE           test every CRC
// Exit status 0 only when all of it succeeded.
#include <cstdio>
#include <string>
#include <vector>

#include "lha/archive_files.h"

namespace {

int Usage() {
    std::fputs(
        "usage: cleavix-lha a ARCHIVE FILE...\n"
        "       cleavix-lha e ARCHIVE FOLDER\n"
        "       cleavix-lha l ARCHIVE\n"
        "       cleavix-lha t ARCHIVE\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace cleavix::lha;
    if (argc < 3) return Usage();
    const std::string cmd = argv[1];
    const std::string archive = argv[2];
    std::string report;
    Counts counts;
    int rc;
    if (cmd == "a" && argc >= 4) {
        rc = AddFiles(archive, std::vector<std::string>(argv + 3, argv + argc), &counts, &report);
        std::fprintf(stdout, "%llu added\n", static_cast<unsigned long long>(counts.done));
    } else if (cmd == "e" && argc == 4) {
        rc = ExtractAll(archive, argv[3], &counts, &report);
        std::fprintf(stdout, "%llu extracted, %llu skipped\n",
                     static_cast<unsigned long long>(counts.done),
                     static_cast<unsigned long long>(counts.skipped));
    } else if (cmd == "t" && argc == 3) {
        rc = TestAll(archive, &counts, &report);
        std::fprintf(stdout, "%llu tested\n", static_cast<unsigned long long>(counts.done));
    } else if (cmd == "l" && argc == 3) {
        std::string listing;
        rc = ListAll(archive, &listing);
        std::fputs(listing.c_str(), rc == 0 ? stdout : stderr);
    } else {
        return Usage();
    }
    std::fputs(report.c_str(), stderr);
    return rc == 0 ? 0 : 1;
}
