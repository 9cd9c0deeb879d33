#include "job_summary.h"

#include <memory>

#include "common/path_helpers.h"
#include "engine/checksum_file.h"
#include "engine/sha256.h"

namespace cleavix::cli {
namespace {

// The checksum file's text, when it is there and no larger than a reader
// takes.
bool ReadChecksumText(FileSystem& files, const std::string& path, std::string& text) {
    OpenResult<ReadableFile> opened = files.OpenExisting(path);
    if (!opened.file) return false;
    std::unique_ptr<ReadableFile> file = std::move(opened.file);
    char buffer[1 << 16];
    for (;;) {
        const ReadResult r = file->Read(buffer, sizeof buffer);
        if (!r.ok()) return false;
        if (r.count == 0) break;
        text.append(buffer, static_cast<std::size_t>(r.count));
        if (static_cast<std::int64_t>(text.size()) > kChecksumTextLimit) return false;
    }
    return file->Close().ok();
}

SummaryFile Describe(FileSystem& files, const std::string& folder, const PieceDigest& piece) {
    SummaryFile f;
    f.name = piece.name;
    f.sha256 = DigestHex(piece.digest);
    const FileInfo info = files.Stat(folder + piece.name);
    if (info.exists() && info.isRegular) f.size = info.size;
    return f;
}

// Appends the code point `c` as UTF-8.
void AppendUtf8(std::string& out, unsigned c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the UTF-8 sequence at `at`, or 0 when it is none.
std::size_t Utf8Length(const std::string& s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned lead = byte(at);
    std::size_t n = lead < 0x80         ? 1
                    : (lead >> 5) == 6  ? 2
                    : (lead >> 4) == 14 ? 3
                    : (lead >> 3) == 30 ? 4
                                        : 0;
    if (n == 0 || at + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    if (n == 2 && lead < 0xC2) return 0;  // overlong
    if (n == 3) {
        const unsigned second = byte(at + 1);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0)) return 0;
    }
    if (n == 4) {
        const unsigned second = byte(at + 1);
        if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90) || lead > 0xF4)
            return 0;
    }
    return n;
}

std::string JsonFile(const SummaryFile& f) {
    std::string text = "{\"name\":";
    text += JsonString(f.name);
    text += ",\"size\":";
    text += f.size < 0 ? std::string("null") : std::to_string(f.size);
    text += ",\"sha256\":";
    text += f.sha256.empty() ? std::string("null") : JsonString(f.sha256);
    text += '}';
    return text;
}

std::string JsonFiles(const std::vector<SummaryFile>& list) {
    std::string text = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) text += ',';
        text += JsonFile(list[i]);
    }
    return text + "]";
}

void PrintLine(std::FILE* out, const SummaryFile& f) {
    if (f.size < 0) {
        std::fprintf(out, "%s: not there\n", f.name.c_str());
    } else {
        std::fprintf(out, "%s: %lld bytes\n", f.name.c_str(), static_cast<long long>(f.size));
    }
}

}  // namespace

JobSummary SummarizeSet(FileSystem& files, const std::string& folder) {
    JobSummary summary;
    summary.folder = folder;
    std::string text;
    if (!ReadChecksumText(files, folder + kChecksumFileName, text)) return summary;
    const ChecksumParse parsed = ParseChecksumText(text);
    if (!parsed.ok()) return summary;
    summary.checksumRead = true;
    summary.pieceSize = parsed.record.pieceSize;
    summary.joinedSize = parsed.record.joinedSize;
    for (const PieceDigest& p : parsed.record.pieces)
        summary.pieces.push_back(Describe(files, folder, p));
    for (const PieceDigest& v : parsed.record.recovery)
        summary.volumes.push_back(Describe(files, folder, v));
    return summary;
}

void PrintSummaryLines(std::FILE* out, const JobSummary& summary) {
    for (const SummaryFile& f : summary.pieces) PrintLine(out, f);
    for (const SummaryFile& f : summary.volumes) PrintLine(out, f);
    for (const std::string& name : summary.rebuilt)
        std::fprintf(out, "%s: rebuilt\n", name.c_str());
    if (!summary.joined.name.empty()) PrintLine(out, summary.joined);
}

std::string SetFolder(const std::string& setFile) {
    std::string folder = DirectoryPart(setFile);
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

void PrintSummaryJson(std::FILE* out, const JobSummary& summary, int exitStatus) {
    const std::string text = JobSummaryJson(summary, exitStatus) + "\n";
    std::fputs(text.c_str(), out);
}

std::string JobSummaryJson(const JobSummary& summary, int exitStatus) {
    std::string text = "{\"command\":" + JsonString(summary.command);
    text += ",\"status\":" + std::to_string(exitStatus);
    text += ",\"folder\":" + JsonString(summary.folder);
    text += ",\"checksum_file\":" + std::string(summary.checksumRead ? "true" : "false");
    text += ",\"piece_size\":" + std::to_string(summary.pieceSize);
    text += ",\"joined_size\":" + std::to_string(summary.joinedSize);
    text += ",\"pieces\":" + JsonFiles(summary.pieces);
    text += ",\"volumes\":" + JsonFiles(summary.volumes);
    text += ",\"rebuilt\":[";
    for (std::size_t i = 0; i < summary.rebuilt.size(); ++i) {
        if (i > 0) text += ',';
        text += JsonString(summary.rebuilt[i]);
    }
    text += "]";
    if (summary.command == "join")
        text += ",\"joined\":" +
                (summary.joined.name.empty() ? std::string("null") : JsonFile(summary.joined));
    text += '}';
    return text;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        const std::size_t n = Utf8Length(text, at);
        if (n == 0) {
            AppendUtf8(out, 0xFFFD);
            ++at;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out.append(text, at, n);
        }
        at += n;
    }
    return out + "\"";
}

}  // namespace cleavix::cli
