#include "unlha_command.h"

#include "os.h"

namespace cleavix::lha {

int SplitCommand(const char* text, std::vector<std::string>* words) {
    words->clear();
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') return 0;
        std::string word;
        if (*p == '"') {
            ++p;
            while (*p != '"') {
                if (*p == '\0') return 1;
                word += *p++;
            }
            ++p;
        } else {
            while (*p != '\0' && *p != ' ' && *p != '\t') {
                if (*p == '"') return 1;
                word += *p++;
            }
        }
        if (*p != '\0' && *p != ' ' && *p != '\t') return 1;
        words->push_back(word);
    }
}

namespace {

bool IsRegularFile(const std::string& path) {
    FileInfo info;
    return CurrentOs().StatAt(kCurrentFolder, path, true, &info) == 0 && info.regular;
}

}  // namespace

std::string ResolveArchive(const std::string& arg, bool forExtract) {
    size_t slash = arg.find_last_of('/');
    std::string base = slash == std::string::npos ? arg : arg.substr(slash + 1);
    if (base.find('.', 1) != std::string::npos) return arg;
    for (const char* ext : {".lzh", ".LZH"})
        if (IsRegularFile(arg + ext)) return arg + ext;
    if (forExtract && IsRegularFile(arg)) return arg;
    return arg + ".lzh";
}

}  // namespace cleavix::lha
