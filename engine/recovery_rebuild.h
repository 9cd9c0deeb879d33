#pragma once
// Pieces lost, of the wrong size or damaged are rebuilt from the set's
// recovery volumes: their packets are read and checked against the set
// (recovery_volumes.h), the Reed-Solomon system for the lost pieces is
// solved (rebuild_solver.h), and each lost piece is worked out from the
// intact pieces and volumes (slice_rebuild.h) into a file of a work folder
// of our own, where it must hash to the checksum file's digest. No file is
// ever made by a name the packets give. In place, the work folder lies in
// the set's folder and the rebuilt pieces are moved out of it by their
// exact names; for a join elsewhere or from a folder the join may not
// write, it lies in the output folder beside links to the intact pieces,
// and the join reads the pieces from it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "engine/checksum_file.h"
#include "engine/engine_context.h"
#include "engine/sha256.h"
#include "recovery_volumes.h"
#include "set_survey.h"
#include "work_folder.h"

namespace cleavix {

class PieceRebuild {
  public:
    // `setFolder` holds the set; `workParent`, when not empty, is the
    // folder to make the work folder in, instead of rebuilding in place.
    PieceRebuild(EngineContext& ctx, const ChecksumRecord& sums, std::string setFolder,
                 std::string workParent);

    // Whether the checksum file lists recovery volumes.
    bool HasVolumes() const { return !sums_.recovery.empty(); }
    // A look at the folder, no byte read: a piece missing or of the wrong
    // size.
    bool LooksIncomplete() const;

    // Rebuilds what a survey of the set finds wrong; `known` holds every
    // piece's digest when a join has taken them all. Succeeds when the
    // pieces are whole again in piecesFolder() (or nothing needed doing);
    // fails, with nothing of the set changed, for too few volumes
    // (names and how many more), par2 files describing other files than
    // the pieces, a rebuild that fails or is interrupted. Only a rebuilt
    // piece that cannot be moved into the set's folder fails after a
    // change there.
    [[nodiscard]] Status Rebuild(const std::vector<Sha256Digest>* known = nullptr);

    // Where the join reads the pieces: the set's folder, or the work folder.
    const std::string& piecesFolder() const { return piecesFolder_; }
    // Names in the set's folder of the damaged pieces a rebuild in place
    // replaced, each kept as NAME.1 (NAME.2 when NAME.1 was there, and so
    // on): made by this rebuild, to go with the set when the user asked for
    // its deletion.
    const std::vector<std::string>& backups() const { return backups_; }

  private:
    // The work folder; for a join elsewhere, with the intact pieces
    // reachable in it.
    Status MakeWorkFolder(const std::vector<bool>& lost);
    // The lost pieces, written into the work folder.
    Status Solve(const RecoveryVolumes& volumes, const std::vector<bool>& lost,
                 const std::vector<std::string>& names);
    // The rebuilt pieces, from the work folder into the set's folder.
    Status MoveIntoSet(const std::vector<std::string>& lost);
    // Keeps what lies at `name` in the set's folder under the first free
    // NAME.N.
    Status KeepAside(const std::string& name);

    EngineContext& ctx_;
    const ChecksumRecord& sums_;
    std::string setFolder_;
    std::string workParent_;
    std::string piecesFolder_;
    std::unique_ptr<WorkFolder> work_;
    std::vector<std::string> backups_;
};

}  // namespace cleavix
