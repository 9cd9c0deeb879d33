#include "engine/shell_script.h"

#include "engine/checksum_file.h"
#include "engine/engine_context.h"
#include "engine/messages.h"
#include "engine/piece_sequence.h"
#include "engine_files.h"

namespace cleavix {
namespace {

// Pieces a cat line takes: a million on one line would pass the system's
// limit on the length of a command's arguments.
constexpr std::size_t kPiecesPerLine = 500;

// The part before the pieces: the script's folder, a target that is not
// there yet, and the check against the checksum file when sha256sum (or
// macOS's shasum) is there. The volumes' lines and the '#' lines are left
// out, so that a receiver given the pieces alone can still check them.
constexpr const char* kScriptHead =
    R"(# Joins the pieces beside this script back into the file they were cut
# from, checking them first against info.sha256 where it can. It changes
# no file that is there already.
set -u
case $0 in */*) cd "${0%/*}" || exit 1 ;; esac
if [ -e "$target" ] || [ -h "$target" ]; then
    printf 'auto.sh: %s is there already; nothing was changed\n' "$target" >&2
    exit 1
fi
if [ -f info.sha256 ]; then
    check=
    if command -v sha256sum >/dev/null 2>&1; then
        check='sha256sum -c'
    elif command -v shasum >/dev/null 2>&1; then
        check='shasum -a 256 -c'
    fi
    if [ -n "$check" ]; then
        sed -e '/^# recovery-files /,$d' -e '/^#/d' info.sha256 | $check - >/dev/null || {
            printf 'auto.sh: the pieces do not match info.sha256; nothing was joined\n' >&2
            exit 1
        }
    else
        printf 'auto.sh: no sha256sum or shasum here: the pieces are not checked\n' >&2
    fi
fi
fail() {
    rm -f "$target"
    printf 'auto.sh: the join failed; %s was removed\n' "$target" >&2
    exit 1
}
# Created here, and only here, so that a failure removes nothing else.
set -C
: >"$target" || exit 1
set +C
)";

}  // namespace

std::string ShellQuoted(const std::string& text) {
    std::string quoted(1, '\'');
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string BuildShellScript(const std::vector<std::string>& pieces,
                             const std::string& targetName) {
    // "./" keeps a name starting with '-' from being read as an option.
    std::string text = "#!/bin/sh\ntarget=";
    text += ShellQuoted("./" + targetName);
    text += '\n';
    text += kScriptHead;
    for (std::size_t first = 0; first < pieces.size(); first += kPiecesPerLine) {
        text += "cat";
        for (std::size_t i = first; i < pieces.size() && i < first + kPiecesPerLine; ++i) {
            text += ' ';
            text += ShellQuoted("./" + pieces[i]);
        }
        text += " >>\"$target\" || fail\n";
    }
    text += "printf 'auto.sh: joined into %s\\n' \"$target\"\n";
    return text;
}

Status WriteShellScriptIfAsked(EngineContext& ctx, std::int64_t pieceCount, unsigned mode) {
    const JobRequest& request = ctx.request;
    if (!request.writeShellScript) return {};
    std::vector<std::string> pieces;
    PieceSequence names = request.numberedNames ? PieceSequence::Numbered()
                                                : PieceSequence::Scrambled(request.nameSeed);
    for (std::int64_t i = 0; i < pieceCount; ++i, names.Advance()) pieces.push_back(names.name());
    const std::string text = BuildShellScript(pieces, request.targetName);
    // Read where the set file may be read, run where it may be read.
    const unsigned runnable = mode | ((mode & 0444u) >> 2);
    const std::string name = kShellScriptFileName;
    OpenResult<WritableFile> out = ctx.files.CreateNew(SplitOutputFolder(ctx) + name, runnable);
    if (!out.ok()) return FileFailure(kMsgCannotCreate, name, out.error);
    const IoStatus written = out.file->Write(text.data(), static_cast<std::int64_t>(text.size()));
    if (!written.ok()) return WriteFailure(*out.file, name, written.error);
    return FinishFile(*out.file, name, false);
}

}  // namespace cleavix
