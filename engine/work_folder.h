#pragma once
// A private folder that a join makes inside its output folder for a
// rebuild it may not do in the set's own folder (a read-only disc, a join
// into another folder, a set gathered from several media). Everything in
// it (links, rebuilt pieces, par2's leftovers, gathered copies) goes with
// it when the object goes, whatever the join's outcome.

#include <string>

#include "platform/file_system.h"

namespace cleavix {

class WorkFolder {
  public:
    // Made in `parent` (ending with '/'); made() false, with error(), when
    // it could not be.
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
    int error_ = 0;
};

}  // namespace cleavix
