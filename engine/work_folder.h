#pragma once
// A private folder that a join makes for a rebuild (always, so that par2
// never writes beside the user's files) or for a set gathered from several
// media. Everything in it (links, rebuilt pieces, par2's leftovers and
// subfolders, gathered copies) goes with it when the object goes, whatever
// the join's outcome. While the object lives it holds a lock on the
// folder, which carries our mark (platform/private_folders.h): a folder of
// this naming and mark that nobody holds was left by a job that was killed,
// and the next one made in that parent removes it.

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace cleavix {

// The names of such folders: this, then six characters.
inline constexpr const char* kWorkFolderPrefix = ".cleavix-rebuild-";

class WorkFolder {
  public:
    // Made in `parent` (ending with '/'), after the leftovers there are
    // removed; made() false, with error(), when it could not be.
    WorkFolder(FileSystem& files, const std::string& parent);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool made() const { return !path_.empty(); }
    int error() const { return error_; }
    // Ending with '/'.
    const std::string& path() const { return path_; }

    // A link named `name` in the folder to the file `target`, which is
    // made absolute, since the link lives in another folder.
    [[nodiscard]] IoStatus Link(const std::string& target, const std::string& name);

  private:
    FileSystem& files_;
    std::string path_;
    std::unique_ptr<FolderLock> lock_;
    int error_ = 0;
};

// Removes the work folders in `parent` that a join made and no live job
// holds; one of the naming without our mark is the user's, and stays.
void RemoveAbandonedWorkFolders(FileSystem& files, const std::string& parent);

}  // namespace cleavix
