#pragma once
// The record of one split or join, in two halves: what the job is asked to
// do, filled by a front end before the start and never changed afterwards,
// and what it reports back once it has run. A job works on its own copy of
// the request, taken when it starts, so that a dialog edited during a job
// never reaches the running job half-made.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"

namespace cleavix {

// Progress shared between a running job and whoever draws its bar. Kept apart
// from the request and the outcome because it is the one part that both
// sides touch at once.
struct JobProgress {
    std::atomic<std::int64_t> bytesDone{0};
    std::atomic<std::int64_t> totalBytes{0};
    // Set by the front end when the user interrupts the job; the job stops
    // at its next step and removes what it made.
    std::atomic<bool> cancelled{false};
};

// Where a split puts its pieces and its set file.
enum class Destination { kWorkDir, kFloppyRoot };

// How a split with a password enciphers its pieces: as one age file
// (age-encryption.org/v1) cut into pieces, which any age tool opens once
// the pieces are joined, or with the keystream that the program's older
// copies decipher themselves.
enum class Cipher { kAge, kKeystream };

// scrypt's work factor of an age stream (log2 of its cost): 18, age's own,
// takes 256 MiB and about a second.
inline constexpr int kDefaultAgeWorkFactor = 18;

// How many recovery volumes a split writes: a count, or a share of the
// pieces in percent.
struct RecoveryAmount {
    std::int64_t value = 0;
    bool percent = false;
};

struct JobRequest {
    // Split: the folder of the file to split, where the pieces go unless
    // they go to the floppy root. Join: the set file's folder, where the
    // pieces are looked for and the joined file is made. Ends with '/'.
    std::string workDir;
    // Split: the base name of the file to split. Join: the set file's path.
    std::string targetName;
    // Split: every chosen file, full paths in the order of the file list.
    // Several (or compressAlways on) are packed into one archive first.
    std::vector<std::string> files;
    std::int64_t pieceSize = 0;  // bytes per piece
    // The password as given; a split with noPassword ignores it. A join
    // takes the set file's word for whether it is needed.
    std::string keyText;
    // The first scrambled piece name; a split with numberedNames ignores it.
    std::string nameSeed;
    bool noPassword = true;  // pieces are stored plain
    // Split with a password: how the pieces are enciphered.
    Cipher cipher = Cipher::kAge;
    // Split into an age stream: scrypt's work factor; lower only for tests
    // or where the user asks for it.
    int ageWorkFactor = kDefaultAgeWorkFactor;
    // Join of an age-encrypted set: leave the joined file as the age file
    // it is (its name ends in ".age"), deciphering nothing.
    bool keepEncrypted = false;
    bool numberedNames = true;  // pieces are named "data1", "data2", ...
    Destination destination = Destination::kWorkDir;
    // Split to the work folder: where the pieces, the checksum file and the
    // set or batch file go instead of beside the source. Join: where the
    // joined file (and the archive's files) go instead of workDir, so that a
    // set on a read-only disc or a shared folder joins elsewhere. Ends with
    // '/'; empty for beside the source or the set file.
    std::string outputDir;
    // Split: leave the checksum file beside the set file. Only the
    // command line turns it off, for a receiver that wants the set file
    // and the pieces alone.
    bool writeChecksum = true;
    // Split: leave the self-join shell script auto.sh beside the set file.
    bool writeShellScript = false;
    // Split: the permission bits of the pieces, the checksum file and the
    // set file (under the umask); unset, those of the file split. An
    // archive made for the job passes those of the first chosen file.
    std::optional<unsigned> pieceMode;
    // Join: the pieces lie on several removable media, each mounted in turn
    // at workDir; the user is asked for the medium of a piece that is not
    // there. Nothing is deleted: the earlier media are out of reach.
    bool piecesOnMedia = false;
    // Split: the recovery volumes to leave beside the pieces; none by
    // default.
    RecoveryAmount recovery;
};

// Where a join writes the file it rebuilds.
inline const std::string& JoinOutputFolder(const JobRequest& request) {
    return request.outputDir.empty() ? request.workDir : request.outputDir;
}

struct JobOutcome {
    // How the job ended, and what the worker tells the user of a failure.
    Status status;
    bool ok() const { return status.ok(); }
    // Join: the name, in workDir, of the file the pieces were joined into.
    std::string joinedName;
    // Split: the pieces written, an empty last one included. Join: the
    // pieces joined.
    std::int64_t pieces = 0;
    // Split: bytes read from the source. Join: bytes joined from the pieces.
    std::int64_t bytes = 0;
};

}  // namespace cleavix
