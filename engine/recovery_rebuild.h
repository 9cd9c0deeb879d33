#pragma once
// Pieces lost, of the wrong size or damaged are rebuilt from the set's
// recovery volumes by par2, run as a program (never through a shell, never
// one found in the set's folder or through a relative PATH entry). par2
// always runs in a work folder of its own, which holds links to the intact
// pieces and the intact par2 files only, and only after every file name in
// those par2 files proved to be one of the set's pieces: par2 creates what
// the packets name, wherever the name leads. In place, the work folder
// lies in the set's folder and the rebuilt pieces are moved out of it by
// their exact names; for a join elsewhere or from a folder the join may
// not write, it lies in the output folder and the join reads the pieces
// from it. A set whose pieces are all there never runs par2.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "engine/checksum_file.h"
#include "engine/engine_context.h"
#include "engine/sha256.h"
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
    // the pieces, no par2, or par2 failing. Only a rebuilt piece that
    // cannot be moved into the set's folder fails after a change there.
    [[nodiscard]] Status Rebuild(const std::vector<Sha256Digest>* known = nullptr);

    // Where the join reads the pieces: the set's folder, or the work folder.
    const std::string& piecesFolder() const { return piecesFolder_; }
    // Names in the set's folder of the damaged pieces a rebuild in place
    // replaced, each kept as NAME.1 (NAME.2 when NAME.1 was there, and so
    // on): made by this rebuild, to go with the set when the user asked for
    // its deletion.
    const std::vector<std::string>& backups() const { return backups_; }

  private:
    // Whether every name the intact par2 files describe is a piece's.
    bool DescribesOnlyThePieces(const SetSurvey& survey) const;
    // The intact pieces and par2 files, reachable in the work folder; the
    // lost pieces are left out, for par2 to write anew.
    Status MakeWorkFolder(const SetSurvey& survey);
    Status RunRepair(const std::string& program, const SetSurvey& survey,
                     const std::vector<std::string>& lost);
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
