#pragma once
// The one way from a front end's choices to a running job. The split
// dialog, the join dialog and the command-line tool all come through here:
// the request is built once, by one size rule and one floppy limit, the
// progress counters are set to what the job will move, and the password is
// wiped once the job no longer needs it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fallback_key.h"
#include "common/job_record.h"
#include "common/settings_record.h"
// The most recovery volumes a split may ask for (kRecoveryVolumeLimit).
#include "engine/recovery.h"
#include "platform/file_system.h"
#include "workers/job_owner.h"

namespace cleavix {

enum class JobKind { kSplit, kJoin };

// The key and the seed of a split whose password or scrambled names are
// off (the set file stores it so), and what the dialog's fields hold then.
inline constexpr const char* kNoPasswordOrSeed = "nothing";

// What the user chose, as the front end gathered it.
struct JobChoices {
    JobKind kind = JobKind::kSplit;
    // The password as given: a split takes it only when the password is on.
    // The door wipes it, and the job's copy when the job is over.
    std::string password;
    // Split or join: the folder for the pieces and set files, or for the
    // joined file, instead of the source's or the set's; ends with '/'.
    std::string outputDir;

    // Split.
    std::int64_t pieceSize = 0;  // bytes; 0 or less is no size
    Destination destination = Destination::kWorkDir;
    bool noPassword = true;
    // How the password enciphers the pieces; the keystream until the tool
    // chooses otherwise.
    Cipher cipher = Cipher::kKeystream;
    // With the age cipher: scrypt's work factor.
    int ageWorkFactor = kDefaultAgeWorkFactor;
    bool numberedNames = true;
    std::string seed;                // taken only when scrambled names are on
    std::vector<std::string> files;  // full paths, in the file list's order
    // The split dialog always leaves the checksum file; the tool can leave
    // it out.
    bool writeChecksum = true;
    // The tool can leave the shell script auto.sh beside the set file.
    bool writeShellScript = false;
    RecoveryAmount recovery;
    // The data come from here (standard input) instead of the chosen file,
    // which only names them; never archived. Its size is unknown.
    ReadableFile* sourceStream = nullptr;

    // Join.
    std::string setFile;
    bool piecesOnMedia = false;
    // An age set joined as the age file it is, deciphering nothing.
    bool keepEncrypted = false;
    // The joined data go here (standard output) instead of a new file.
    WritableFile* joinedSink = nullptr;
};

// What the job runs with beside the choices; the settings and the key are
// copied for the job.
struct JobSurroundings {
    SettingsRecord settings;
    FallbackKey fallbackKey;
    FileSystem* files = nullptr;
    JobProgress* progress = nullptr;  // set to the job's total, read by the bar
};

// How the front end takes part in the start.
struct JobConversation {
    // Puts a yes/no question to the user (the floppy limit): true for Yes.
    std::function<bool(std::string_view question)> ask;
    // The last word before the job starts, once the request is made and the
    // progress set: the owner that the job reports to, or nullptr to start
    // nothing (the front end said why).
    std::function<JobOwner*(const JobRequest& request)> admit;
};

enum class JobStartStatus {
    kStarted,
    // Split: a size of 0 KB or less, which would make one empty piece and
    // report the split as done.
    kNoPieceSize,
    kSizeDeclined,  // the floppy limit was asked about and refused
    kNoFiles,
    kStillRunning,  // another job's thread has not ended: nothing changed
    kNotAdmitted,
};

struct JobStart {
    JobStartStatus status = JobStartStatus::kNotAdmitted;
    // Split: the piece size in whole KB after the checks: the floppy size
    // once the user agreed to it, else the size chosen.
    std::int64_t pieceSizeKB = 0;
    // What the progress counts to: the chosen files' sizes, the set's
    // pieces, or 0 when unknown (a pipe).
    std::int64_t totalBytes = 0;
};

// Checks the choices in the order the user meets them (a split's size, the
// floppy question, the files), makes the request, sets the progress to 0
// of the total and starts the worker on a thread of its own. The password
// of `choices` is wiped on every way out.
[[nodiscard]] JobStart StartJob(JobChoices& choices, const JobSurroundings& with,
                                const JobConversation& talk);

}  // namespace cleavix
