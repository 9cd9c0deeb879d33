#pragma once
// Pieces lost, of the wrong size or damaged are rebuilt from the set's
// recovery volumes by par2, run as a program (never through a shell). In
// the set's folder when the join may write there; otherwise in a work
// folder inside the output folder, where the pieces still there and the
// par2 files are links, so that nothing is written beside the set. A set
// whose pieces are all there never runs it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // piece's digest when a join has taken them all. 0 when the pieces
    // are whole again in piecesFolder() (or nothing needed doing); 1 after
    // the error notice, with nothing of the set changed: too few volumes
    // (names and how many more), no par2, or par2 failing.
    [[nodiscard]] int Rebuild(const std::vector<Sha256Digest>* known = nullptr);

    // Where the join reads the pieces: the set's folder, or the work folder.
    const std::string& piecesFolder() const { return piecesFolder_; }
    // Names in the set's folder of the pieces par2 replaced there, which it
    // keeps as NAME.1 (NAME.2 when NAME.1 was there): made by this rebuild,
    // to go with the set when the user asked for its deletion.
    const std::vector<std::string>& backups() const { return backups_; }

  private:
    // The pieces still good and the par2 files, reachable in the work
    // folder; the lost pieces are left out, for par2 to write anew.
    int MakeWorkFolder(const SetSurvey& survey);
    int RunRepair(const std::vector<std::string>& lost);

    EngineContext& ctx_;
    const ChecksumRecord& sums_;
    std::string setFolder_;
    std::string workParent_;
    std::string piecesFolder_;
    std::unique_ptr<WorkFolder> work_;
    std::vector<std::string> backups_;
};

}  // namespace cleavix
