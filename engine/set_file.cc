#include "engine/set_file.h"

#include <utility>

#include "batch_file.h"
#include "engine/messages.h"
#include "engine/name_encoding.h"
#include "engine/piece_names.h"
#include "engine_files.h"

namespace cleavix {
namespace {

// A flag token counts by its first byte; anything else leaves the field.
void StoreFlag(std::string_view token, bool& field) {
    if (token.empty()) return;
    if (token[0] == '0') field = false;
    if (token[0] == '1') field = true;
}

const char* FlagToken(bool flag) {
    return flag ? "1" : "0";
}

std::string NameToken(std::string_view token) {
    return std::string(token.substr(0, token.find('\0')));
}

// One attempt at the set file: its failure, or a medium found full where
// another may be asked for, the partial copy gone.
struct SetFileAttempt {
    Status status;
    bool noRoom = false;
};

// One attempt at the set file `name` in `folder`; a full medium is met by
// asking for another only where it may change (`mediumMayChange`).
SetFileAttempt WriteSetText(EngineContext& ctx, const std::string& folder, const std::string& name,
                            const std::string& text, unsigned mode, bool floppy,
                            bool mediumMayChange) {
    const std::string path = folder + name;
    const auto noRoom = [&](int error) { return mediumMayChange && IsMediumFull(error); };
    OpenResult<WritableFile> out = ctx.files.CreateNew(path, mode);
    if (!out.ok()) {
        if (noRoom(out.error)) return {{}, true};
        return {FileFailure(kMsgCannotCreate, name, out.error)};
    }
    // A set file cut short would still be read, and could tell a join that
    // an encrypted set is plain; the file is this job's own, so it goes.
    // One that stays behind is reported by the next split's creation.
    IoStatus stored = out.file->Write(text.data(), static_cast<std::int64_t>(text.size()));
    // The set file is the last thing on a floppy disk before it is taken
    // out, so it must be on the disk, not in a cache.
    if (stored.ok()) stored = floppy ? out.file->Sync() : out.file->Flush();
    if (!stored.ok()) {
        if (noRoom(stored.error)) {
            (void)out.file->Close();  // it goes; a close on a full medium says nothing new
            (void)ctx.files.Delete(path);
            return {{}, true};
        }
        Status failed = WriteFailure(*out.file, name, stored.error);
        (void)ctx.files.Delete(path);
        return {std::move(failed)};
    }
    const IoStatus closed = out.file->Close();
    if (!closed.ok()) {
        (void)ctx.files.Delete(path);  // as above
        return {FileFailure(kMsgCannotClose, name, closed.error)};
    }
    if (floppy) return {SyncFolderNames(ctx.files, folder)};
    return {};
}

}  // namespace

void ParseSetText(std::string_view bytes, SetFileRecord& record) {
    std::size_t position = 0;  // 1-based number of the token being collected
    for (;;) {
        ++position;
        const std::size_t space = bytes.find(' ');
        if (space == std::string_view::npos) {
            // The text's last token always decides the last flag.
            StoreFlag(bytes, record.nameHadNoSpaces);
            return;
        }
        const std::string_view token = bytes.substr(0, space);
        bytes.remove_prefix(space + 1);
        switch (position) {
            case 1:
                record.fileName = NameToken(token);
                break;
            case 2:
                record.seedName = NameToken(token);
                break;
            case 3:
                StoreFlag(token, record.numberedNames);
                break;
            case 4:
                StoreFlag(token, record.noPassword);
                break;
            case 5:
                StoreFlag(token, record.nameHadNoSpaces);
                break;
            default:
                break;
        }
    }
}

std::string BuildSetText(const SetFileRecord& record) {
    return record.fileName + " " + record.seedName + " " + FlagToken(record.numberedNames) + " " +
           FlagToken(record.noPassword) + " " + FlagToken(record.nameHadNoSpaces);
}

bool BatchMayBeOffered(const JobRequest& request, const SettingsRecord& settings) {
    std::string encodedTarget = request.targetName;
    EncodeSpaces(encodedTarget);
    // A name the interpreter could not read back gets a set file instead,
    // and so no question.
    if (!request.noPassword || !request.numberedNames || !CanNameInBatch(encodedTarget)) {
        return false;
    }
    return settings.compressAlways != Switch::kUnstated;
}

Status WriteSetFile(EngineContext& ctx, std::int64_t pieceCount, unsigned mode,
                    const SetFileNoRoom& afterNoRoom) {
    const JobRequest& request = ctx.request;
    const bool floppy = request.destination == Destination::kFloppyRoot;
    const std::string folder = SplitOutputFolder(ctx);

    bool batch = false;
    std::string encodedTarget = request.targetName;
    const bool nameHadNoSpaces = EncodeSpaces(encodedTarget) == 1;
    if (BatchMayBeOffered(request, ctx.settings)) {
        const bool archived = SwitchIsOn(ctx.settings.compressAlways);
        batch = AskYesNo(ctx.notices, archived ? kMsgAskBatchAfterArchive : kMsgAskBatch);
    }

    std::string text;
    if (batch) {
        text = BuildBatchText(pieceCount, encodedTarget);
    } else {
        // Copies on Japanese Windows read the names as CP932; a name CP932
        // cannot write goes as its UTF-8 bytes, which this program reads
        // back too. A scrambled seed always has a CP932 form: the split
        // refuses one without before its first piece.
        SetFileRecord record;
        record.fileName = NameForWindows(encodedTarget);
        // A numbered set records no seed, only the word for none.
        record.seedName = request.numberedNames ? kNumberedSeed : NameForWindows(request.nameSeed);
        EncodeSpaces(record.seedName);
        record.numberedNames = request.numberedNames;
        record.noPassword = request.noPassword;
        record.nameHadNoSpaces = nameHadNoSpaces;
        text = BuildSetText(record);
    }

    const std::string name = batch ? kBatchFileName : kSetFileName;
    for (;;) {
        SetFileAttempt written =
            WriteSetText(ctx, folder, name, text, mode, floppy, static_cast<bool>(afterNoRoom));
        if (!written.noRoom) return std::move(written.status);
        if (Status room = afterNoRoom(); !room.ok()) return room;
    }
}

}  // namespace cleavix
