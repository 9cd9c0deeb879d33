// The listing of `l` and `v`: one line per entry, the stored path last so
// that names with spaces stay readable, and a line of totals.
#include <cstdio>
#include <ctime>

#include "lha/archive_files.h"
#include "lha/lha.h"
#include "lha/streams.h"
#include "os.h"
#include "shown_name.h"

namespace cleavix::lha {
namespace {

// Compressed size as a share of the original, as LHA listings give it.
std::string Ratio(uint64_t packed, uint64_t original) {
    if (original == 0) return "     -";
    char buf[16];
    double r = 100.0 * static_cast<double>(packed) / static_cast<double>(original);
    if (r > 999.9) r = 999.9;
    std::snprintf(buf, sizeof buf, "%5.1f%%", r);
    return buf;
}

std::string Time(const EntryInfo& e) {
    if (!e.hasMtime) return "                ";
    time_t t = static_cast<time_t>(e.mtime);
    struct tm tm;
    char buf[32];
    if (localtime_r(&t, &tm) == nullptr ||
        std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm) != 16)
        return "                ";
    return buf;
}

}  // namespace

Outcome ListAll(const std::string& archive, std::string* listing) {
    Outcome outcome = ListAll(archive, false, listing);
    *listing += outcome.report();
    return outcome;
}

Outcome ListAll(const std::string& archive, bool verbose, std::string* listing) {
    Outcome outcome;
    int in = -1;
    if (const int error = CurrentOs().Open(kCurrentFolder, archive, OpenHow{}, &in))
        return outcome.FailSystem(archive, error);
    FileInput input(in);
    ArchiveReader reader(input);
    const char* rule =
        verbose ? "------------ ------------ ------ ----- ---------------- ---- -------- -- "
                : "------------ ------------ ------ ----- ---------------- ---- ";
    *listing +=
        verbose ? "    original       packed  ratio method    modified      crc  system   lv name\n"
                : "    original       packed  ratio method    modified      crc  name\n";
    *listing += std::string(rule) + "----\n";
    EntryInfo e;
    Status s;
    uint64_t original = 0, packed = 0, count = 0;
    char line[160];
    while ((s = reader.NextEntry(&e)) == Status::kOk) {
        std::snprintf(line, sizeof line, "%12llu %12llu %s %s %s %04x ",
                      static_cast<unsigned long long>(e.originalSize),
                      static_cast<unsigned long long>(e.compressedSize),
                      Ratio(e.compressedSize, e.originalSize).c_str(), e.method.c_str(),
                      Time(e).c_str(), e.crc);
        *listing += line;
        if (verbose) {
            std::snprintf(line, sizeof line, "%-8s L%d ", OsName(e.osId), e.level);
            *listing += line;
        }
        *listing += ShownName(e.folder + e.name) + "\n";
        if (!e.comment.empty()) *listing += "    : " + ShownName(e.comment) + "\n";
        original += e.originalSize;
        packed += e.compressedSize;
        ++count;
    }
    *listing += std::string(rule) + "----\n";
    std::snprintf(line, sizeof line, "%12llu %12llu %s %llu %s\n",
                  static_cast<unsigned long long>(original),
                  static_cast<unsigned long long>(packed), Ratio(packed, original).c_str(),
                  static_cast<unsigned long long>(count), count == 1 ? "entry" : "entries");
    *listing += line;
    if (s != Status::kEnd) outcome.Fail(archive, s, input.error());
    return outcome;
}

}  // namespace cleavix::lha
