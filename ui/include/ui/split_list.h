#pragma once
// The split dialog's file list (list box 1032) and its total. Paths are
// compared whole: a file is listed once, and a listed name never hides
// another that merely begins with it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/app_state.h"

namespace cleavix {

inline constexpr int kSplitFileList = 1032;

// The list of one open split dialog and what it adds up to.
struct SplitList {
    WindowHandle dialog = kNoWindow;
    std::int64_t totalBytes = 0;  // the listed files' sizes as last counted
};

// Lists path unless it is listed already; true when it was added.
bool AddFile(WindowSystem& ui, FileSystem& files, SplitList& list, const std::string& path);
// Lists the regular files directly in folder (not its sub-folders, nor
// pipes, sockets or devices).
void AddFolderContents(WindowSystem& ui, FileSystem& files, SplitList& list,
                       const std::string& folder);
// A drop, or a path dropped on the main window: a folder gives its files.
void AddDroppedPath(WindowSystem& ui, FileSystem& files, SplitList& list, const std::string& path);
// The program's arguments: each an existing path, a folder giving its files.
void AddCommandLinePaths(WindowSystem& ui, FileSystem& files, SplitList& list,
                         const std::vector<std::string>& arguments);
// Measures every listed file anew.
void RecountTotal(WindowSystem& ui, FileSystem& files, SplitList& list);
// Every listed path, in the list's order.
std::vector<std::string> ListedPaths(WindowSystem& ui, const SplitList& list);

// The size of a path that can be split; 0 for what cannot be measured or is
// not a file, so no path takes the size of another.
std::int64_t MeasuredSize(FileSystem& files, const std::string& path);

// "総ファイルサイズ %dKB", with the piece count once a size is known, in the
// language of the program.
// The count is the split's own, an empty last piece after an exact
// multiple included; 0 while nothing is listed.
std::string SizePreviewText(std::int64_t totalBytes, std::int64_t pieceSizeKB,
                            bool anyListed = true);
// The same total, with the count cut from `storedBytes`: what the pieces
// hold, longer than the files where the split seals them into a stream.
std::string SizePreviewText(std::int64_t totalBytes, std::int64_t storedBytes,
                            std::int64_t pieceSizeKB, bool anyListed);
// "総ファイルサイズ %dKB" alone.
std::string TotalSizeText(std::int64_t totalBytes);

}  // namespace cleavix
