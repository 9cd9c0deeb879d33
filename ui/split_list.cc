#include "ui/split_list.h"

#include "common/translation.h"
#include "launch.h"
#include "workers/split_preview.h"

namespace cleavix {

std::int64_t MeasuredSize(FileSystem& files, const std::string& path) {
    const FileInfo info = files.Stat(path);
    return info.exists() && info.isRegular ? info.size : 0;
}

bool AddFile(WindowSystem& ui, FileSystem& files, SplitList& list, const std::string& path) {
    if (path.empty() || ui.ListFind(list.dialog, kSplitFileList, path) >= 0) return false;
    ui.ListAdd(list.dialog, kSplitFileList, path);
    list.totalBytes += MeasuredSize(files, path);
    return true;
}

void AddFolderContents(WindowSystem& ui, FileSystem& files, SplitList& list,
                       const std::string& folder) {
    std::vector<std::string> names;
    if (!files.ListFolder(folder, &names).ok()) return;
    const std::string prefix = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        if (name == "." || name == "..") continue;
        const std::string path = prefix + name;
        const FileInfo info = files.Stat(path);
        if (info.isDirectory) continue;
        // A pipe, socket or device among the files would never end its
        // read: the split would wait on it for good.
        if (info.exists() && !info.isRegular) continue;
        AddFile(ui, files, list, path);
    }
}

void AddDroppedPath(WindowSystem& ui, FileSystem& files, SplitList& list, const std::string& path) {
    if (files.Stat(path).isDirectory) {
        AddFolderContents(ui, files, list, path);
    } else {
        AddFile(ui, files, list, path);
    }
}

void AddCommandLinePaths(WindowSystem& ui, FileSystem& files, SplitList& list,
                         const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        std::string longPath;
        if (!ExpandLongPath(files, argument, longPath, kPathCapacity)) continue;
        AddDroppedPath(ui, files, list, longPath);
    }
}

void RecountTotal(WindowSystem& ui, FileSystem& files, SplitList& list) {
    list.totalBytes = 0;
    for (const std::string& path : ListedPaths(ui, list))
        list.totalBytes += MeasuredSize(files, path);
}

std::vector<std::string> ListedPaths(WindowSystem& ui, const SplitList& list) {
    std::vector<std::string> paths;
    const int count = ui.ListCount(list.dialog, kSplitFileList);
    for (int i = 0; i < count; ++i) paths.push_back(ui.ListText(list.dialog, kSplitFileList, i));
    return paths;
}

std::string SizePreviewText(std::int64_t totalBytes, std::int64_t pieceSizeKB, bool anyListed) {
    return SizePreviewText(totalBytes, totalBytes, pieceSizeKB, anyListed);
}

std::string SizePreviewText(std::int64_t totalBytes, std::int64_t storedBytes,
                            std::int64_t pieceSizeKB, bool anyListed) {
    // A text with numbers is translated as its pattern, then filled in.
    if (pieceSizeKB <= 0) return TotalSizeText(totalBytes);
    // The count the split makes: an exact multiple ends with an empty piece.
    const std::int64_t pieceCount =
        anyListed ? SplitPieceCount(storedBytes, pieceSizeKB * 1000) : 0;
    return FillNumbers("総ファイルサイズ %dKB ： 分割後のファイル数 %d",
                       {totalBytes / 1000, pieceCount});
}

std::string TotalSizeText(std::int64_t totalBytes) {
    return FillNumbers("総ファイルサイズ %dKB", {totalBytes / 1000});
}

}  // namespace cleavix
