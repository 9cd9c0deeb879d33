// Names that are there but are no regular file: a FIFO, a link to a device
// that never ends, a folder and a socket, in each place where the tool reads
// a file. Each is refused at once with that place's message for a file it
// cannot open, before anything is made; every run has a time limit, since a
// FIFO that is opened or read would wait for good.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "engine/messages.h"
#include "platform/file_system.h"
#include "tests/cli/run_cli.h"
#include "workers/worker_texts.h"

namespace cleavix::cli {
namespace {

namespace fs = std::filesystem;

constexpr int kTimeLimitSeconds = 10;

enum class Special { Fifo, DeviceLink, Folder, Socket };
enum class Place { SplitSource, ArchivedFile, Piece, SetFile, SettingsFile, InstallationConfig };

void MakeSpecial(Special kind, const std::string& path) {
    switch (kind) {
        case Special::Fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
            break;
        case Special::DeviceLink:
            fs::create_symlink("/dev/zero", path);
            break;
        case Special::Folder:
            fs::create_directory(path);
            break;
        case Special::Socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.size(), sizeof address.sun_path) << path;
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            const int s = socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(s, 0);
            ASSERT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            close(s);  // the socket's name stays
            break;
        }
    }
}

// What a run in one place must give.
struct Expected {
    std::vector<std::string> args;
    std::string stdinText;
    std::string message;
    int exitCode = 1;
    std::string folder;  // where nothing may be made, and nothing go
    std::vector<std::string> names;
};

class NonRegularFileTest : public CliRunTest,
                           public ::testing::WithParamInterface<std::tuple<Place, Special>> {
  protected:
    Expected Prepare(Place place, Special kind) {
        // A folder to split is packed with its tree, not refused.
        const bool packed = kind == Special::Folder &&
                            (place == Place::SplitSource || place == Place::ArchivedFile);
        switch (place) {
            case Place::SplitSource:
                WriteCliSettings(scratch_.path(), kDirectSplitSettings);
                MakeSpecial(kind, job_ / "src");
                if (packed)
                    return {{"split", "--size", "50", job_ / "src"},
                            "",
                            kStatusCompressing,
                            0,
                            job_.path(),
                            {"data1", "info.set", "info.sha256", "src"}};
                return {{"split", "--size", "50", job_ / "src"},
                        "",
                        kMsgCannotOpen,
                        1,
                        job_.path(),
                        {"src"}};
            case Place::ArchivedFile:
                // Two files go through the archive step.
                WriteBytes(job_ / "a.txt", "a");
                MakeSpecial(kind, job_ / "src");
                if (packed)
                    return {{"split", "--size", "50", job_ / "a.txt", job_ / "src"},
                            "",
                            kStatusCompressing,
                            0,
                            job_.path(),
                            {"a.txt", "data1", "info.set", "info.sha256", "src"}};
                return {{"split", "--size", "50", job_ / "a.txt", job_ / "src"},
                        "",
                        kMsgCannotOpen,
                        1,
                        job_.path(),
                        {"a.txt", "src"}};
            case Place::Piece: {
                WriteCliSettings(scratch_.path(), kDirectSplitSettings);
                WriteBytes(job_ / "f", PatternBytes(120000));
                const CliRun split = Run({"split", "--size", "50", job_ / "f"});
                EXPECT_EQ(split.exitCode, 0) << split.err;
                fs::remove(job_ / "f");
                fs::remove(job_ / "data2");
                MakeSpecial(kind, job_ / "data2");
                return {{"join", "--delete", job_ / "info.set"},
                        "",
                        kMsgCannotOpen,
                        4,  // a damaged set, with no volumes to mend it
                        job_.path(),
                        {"data1", "data2", "data3", "info.set", "info.sha256"}};
            }
            case Place::SetFile:
                WriteCliSettings(scratch_.path(), kDirectSplitSettings);
                MakeSpecial(kind, job_ / "info.set");
                return {{"join", "--delete", job_ / "info.set"},
                        "",
                        kMsgCannotOpen,
                        1,
                        job_.path(),
                        {"info.set"}};
            case Place::SettingsFile: {
                const std::string folder = scratch_ / ".config/cleavix/";
                fs::create_directories(folder);
                MakeSpecial(kind, folder + "cleavixset");
                // As when no settings were made yet: the defaults are shown.
                return {{"settings"},
                        "",
                        "設定ファイルが開けません。\nまず初めに設定をして下さい。",
                        0,
                        folder,
                        {"cleavixset"}};
            }
            case Place::InstallationConfig: {
                // A copy of the tool whose data folder is its own.
                fs::copy_file(CLEAVIX_CLI_PATH, tool_ / "cleavix-cli");
                program_ = tool_ / "cleavix-cli";
                MakeSpecial(kind, tool_ / "cleavix.conf");
                WriteCliSettings(scratch_.path(), kDirectSplitSettings);
                WriteBytes(job_ / "f", "f");
                // An empty password takes the installation's key.
                return {{"split", "--size", "50", "--password-file", "-", job_ / "f"},
                        "\n",
                        std::string(kMsgNoFallbackKey) + "\n" + tool_ / "cleavix.conf" + ": " +
                            std::strerror(kNotRegularFileError),
                        1,
                        job_.path(),
                        {"f"}};
            }
        }
        return {};
    }

    TempFolder tool_;
    std::string program_ = CLEAVIX_CLI_PATH;
};

TEST_P(NonRegularFileTest, IsRefusedAtOnceAndNothingIsMade) {
    const auto [place, kind] = GetParam();
    const Expected expected = Prepare(place, kind);
    ASSERT_FALSE(HasFatalFailure());
    const CliRun run =
        RunCliAt(program_, expected.args, scratch_.path(), expected.stdinText, kTimeLimitSeconds);
    ASSERT_FALSE(run.timedOut) << "the tool waited on the special file";
    EXPECT_EQ(run.exitCode, expected.exitCode) << run.err;
    EXPECT_NE(run.err.find(expected.message), std::string::npos) << run.err;
    EXPECT_EQ(NamesIn(expected.folder), expected.names);
}

std::string Name(const ::testing::TestParamInfo<std::tuple<Place, Special>>& info) {
    static const char* const kPlaces[] = {"SplitSource", "ArchivedFile", "Piece",
                                          "SetFile",     "SettingsFile", "InstallationConfig"};
    static const char* const kKinds[] = {"Fifo", "DeviceLink", "Folder", "Socket"};
    return std::string(kPlaces[static_cast<int>(std::get<0>(info.param))]) + "_" +
           kKinds[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Places, NonRegularFileTest,
                         ::testing::Combine(::testing::Values(Place::SplitSource,
                                                              Place::ArchivedFile, Place::Piece,
                                                              Place::SetFile, Place::SettingsFile,
                                                              Place::InstallationConfig),
                                            ::testing::Values(Special::Fifo, Special::DeviceLink,
                                                              Special::Folder, Special::Socket)),
                         Name);

// A piece may be a link to a regular file elsewhere, as when a set is put
// together from several media.
TEST_F(CliRunTest, PiecesLinkedFromElsewhereStillJoin) {
    WriteCliSettings(scratch_.path(), kDirectSplitSettings);
    TempFolder elsewhere;
    WriteBytes(job_ / "f", PatternBytes(120000));
    ASSERT_EQ(Run({"split", "--size", "50", job_ / "f"}).exitCode, 0);
    fs::rename(job_ / "f", elsewhere / "original");
    fs::rename(job_ / "data2", elsewhere / "data2");
    fs::create_symlink(elsewhere / "data2", job_ / "data2");
    const CliRun join = RunCli({"join", job_ / "info.set"}, scratch_.path(), "", kTimeLimitSeconds);
    ASSERT_EQ(join.exitCode, 0) << join.err;
    EXPECT_EQ(ReadBytes(job_ / "f"), ReadBytes(elsewhere / "original"));
}

}  // namespace
}  // namespace cleavix::cli
