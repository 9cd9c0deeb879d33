#include "add_inputs.h"

#include <algorithm>

#include "os.h"

namespace cleavix::lha {
namespace {

// Deep enough for any real tree; a deeper one is a loop made of bind mounts.
constexpr int kMaxDepth = 64;

std::string TrimSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name a folder argument is stored under: "." and ".." stand for the
// folder they name; the root has none, its contents go in at the top.
std::string StoredFolderName(const std::string& path) {
    std::string base = BaseName(path);
    if (base != "." && base != "..") return base == "/" ? "" : base;
    std::string resolved;
    if (CurrentOs().RealPath(path, &resolved) != 0) return "";
    return BaseName(resolved);
}

NewEntry MakeEntry(const std::string& folder, const std::string& name, const FileInfo& st,
                   const char* method) {
    NewEntry e;
    e.folder = folder;
    e.name = name;
    e.mtime = st.mtimeSeconds;
    e.unixMode = static_cast<uint16_t>(st.mode & 0xFFFF);
    e.hasUnixMode = true;
    e.isDirectory = st.folder;
    e.method = method;
    return e;
}

struct Walker {
    const char* method;
    uint64_t* failed;
    uint64_t* skipped;
    Outcome* outcome;
    std::vector<AddInput>* out;

    void Fail(const std::string& path, const char* why) {
        outcome->Fail(path, why);
        ++*failed;
    }

    void Skip(const std::string& path, const char* why) {
        outcome->Tell(path, why);
        ++*skipped;
    }

    void FailSystem(const std::string& path, int error) {
        outcome->FailSystem(path, error);
        ++*failed;
    }

    void AddFolder(const std::string& path, const std::string& stored, int depth) {
        Os& os = CurrentOs();
        if (depth > kMaxDepth) return Fail(path, "folders nested too deep");
        std::vector<std::string> names;
        if (const int error = os.ListFolder(kCurrentFolder, path, &names))
            return FailSystem(path, error);
        std::sort(names.begin(), names.end());
        const std::string prefix = path == "/" ? "/" : path + "/";
        for (const std::string& n : names) {
            const std::string child = prefix + n;
            FileInfo st;
            if (const int error = os.StatAt(kCurrentFolder, child, false, &st)) {
                FailSystem(child, error);
            } else if (st.link) {
                Skip(child, "symbolic link, not added");
            } else if (st.folder) {
                out->push_back({child, MakeEntry(stored, n, st, method), 0});
                AddFolder(child, stored.empty() ? n : stored + "/" + n, depth + 1);
            } else if (st.regular) {
                out->push_back(
                    {child, MakeEntry(stored, n, st, method), static_cast<uint64_t>(st.size)});
            } else {
                Skip(child, "not a regular file, not added");
            }
        }
    }
};

}  // namespace

Outcome ExpandAddInputs(const std::vector<std::string>& args, bool recursive, const char* method,
                        std::vector<AddInput>* inputs, uint64_t* failed, uint64_t* skipped) {
    Outcome outcome;
    std::vector<AddInput>& out = *inputs;
    Walker walker{method, failed, skipped, &outcome, inputs};
    for (const std::string& arg : args) {
        const std::string path = TrimSlashes(arg);
        FileInfo st;
        // Named files are followed through links, as the user named them.
        if (const int error = CurrentOs().StatAt(kCurrentFolder, arg, true, &st)) {
            walker.FailSystem(arg, error);
        } else if (st.folder) {
            if (!recursive) {
                walker.Fail(arg, "is a folder; folders are added only recursively");
                continue;
            }
            const std::string stored = StoredFolderName(path);
            if (!stored.empty()) out.push_back({path, MakeEntry("", stored, st, method), 0});
            walker.AddFolder(path, stored, 0);
        } else {
            // Whatever it is, opening it tells (and reports) whether it can be read.
            out.push_back(
                {arg, MakeEntry("", BaseName(path), st, method), static_cast<uint64_t>(st.size)});
        }
    }
    return outcome;
}

}  // namespace cleavix::lha
