#include "lha_test_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace cleavix::lha::test {

namespace {
uint32_t Next(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}
}  // namespace

Bytes RandomBytes(size_t n, uint32_t seed) {
    Bytes b(n);
    for (auto& c : b) c = static_cast<uint8_t>(Next(seed) >> 24);
    return b;
}

Bytes TextBytes(size_t n, uint32_t seed) {
    static const char* words[] = {"split",  "join", "piece", "archive", "the", "a",      "of",
                                  "floppy", "set",  "file",  "name",    "key", "window", "header",
                                  "and",    "to",   "bytes", "folder",  "\n",  "data"};
    Bytes b;
    while (b.size() < n) {
        const char* w = words[Next(seed) % (sizeof words / sizeof *words)];
        b.insert(b.end(), w, w + std::char_traits<char>::length(w));
        b.push_back(' ');
    }
    b.resize(n);
    return b;
}

Bytes SkewedBytes(size_t n, uint32_t seed) {
    Bytes b(n);
    for (auto& c : b) {
        uint32_t r = Next(seed);
        c = static_cast<uint8_t>((r & 0xFF) % (1 + ((r >> 8) & 0x3F)));
    }
    return b;
}

Bytes MakeArchive(const std::vector<Entry>& entries, const char* method) {
    MemoryOutput out;
    ArchiveWriter writer(out);
    for (const Entry& e : entries) {
        MemoryInput in(e.data.data(), e.data.size());
        EXPECT_EQ(writer.AddFile(e.name, 1700000000, in, method), Status::kOk) << e.name;
    }
    EXPECT_EQ(writer.Finish(), Status::kOk);
    return out.bytes();
}

namespace {
class VectorOutput : public OutputStream {
  public:
    explicit VectorOutput(Bytes* b) : b_(b) {}
    int Write(const void* data, size_t size) override {
        auto* p = static_cast<const uint8_t*>(data);
        b_->insert(b_->end(), p, p + size);
        return 0;
    }

  private:
    Bytes* b_;
};
}  // namespace

Status ReadArchive(const Bytes& archive, std::vector<Entry>* entries, std::vector<EntryInfo>* infos,
                   size_t readPiece) {
    TrickleInput in(archive, readPiece ? readPiece : archive.size() + 1);
    ArchiveReader reader(in);
    EntryInfo info;
    Status st;
    while ((st = reader.NextEntry(&info)) == Status::kOk) {
        Entry e{info.folder + info.name, {}};
        VectorOutput out(&e.data);
        if (Status x = reader.Extract(out); x != Status::kOk) return x;
        entries->push_back(std::move(e));
        if (infos) infos->push_back(info);
    }
    return st == Status::kEnd ? Status::kOk : st;
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/cleavix-lha-XXXXXX";
    char* p = mkdtemp(tmpl);
    EXPECT_NE(p, nullptr);
    path_ = std::string(p ? p : "/tmp") + "/";
}

PlantedLink::PlantedLink(const std::string& linkName)
    : folder(parent.path() + "out/"), elsewhere(parent.path() + "elsewhere/") {
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    EXPECT_EQ(symlink(elsewhere.c_str(), (folder + linkName).c_str()), 0);
}

TempDir::~TempDir() {
    Run("rm -rf '" + path_ + "'");
}

Bytes ReadWholeFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

void WriteWholeFile(const std::string& path, const Bytes& data) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    ASSERT_TRUE(f.good()) << path;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool HaveTool(const char* name) {
    return Run(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

int Run(const std::string& command) {
    int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool Told(const Outcome& outcome, std::string* report) {
    *report += outcome.report();
    return outcome.ok();
}

}  // namespace cleavix::lha::test
