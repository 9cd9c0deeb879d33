#pragma once
// The texts the engine shows, exactly as the user sees them.

#include <cstdint>
#include <string>
#include <vector>

namespace cleavix {

// A source, set file or piece cannot be opened for reading.
inline constexpr const char* kMsgCannotOpen = "ファイルが開けません。";
// A piece, the joined file, the set file or the batch cannot be created.
inline constexpr const char* kMsgCannotCreate = "ファイルがオープンできません。";
inline constexpr const char* kMsgWriteError = "書き込みエラーが発生しました。";
inline constexpr const char* kMsgCannotClose = "ファイルをクローズできません。";
inline constexpr const char* kMsgReadError = "読みこみエラーです。";
inline constexpr const char* kMsgSplitStart = "分割処理を開始します。";
inline constexpr const char* kMsgSplitDone = "分割処理は終了正常に終了しました。";
inline constexpr const char* kMsgNextFloppy =
    "次のフロッピーディスクを入れてください。\n入れたのなら、OKボタンを押して作業を再開して下さい"
    "。";
// The medium in the drive cannot hold what goes onto it next; the numbers
// are KB of 1000 bytes (needed rounded up, free rounded down). The
// next-floppy prompt follows on the next lines.
inline constexpr const char* kMsgNoRoomPattern =
    "ディスクの空き容量が足りません。%d KB 必要ですが、空きは %d KB です。";
// Above that line when the user confirmed and the same medium is still in.
inline constexpr const char* kMsgSameMedium = "入っているのは先ほどと同じディスクです。";
// Nobody could put another medium in: the split stops.
inline constexpr const char* kMsgNoMediumLeft =
    "空きのあるディスクが入れられなかったため、分割処理を中止しました。";
// The user interrupted the split; what it had made is gone.
inline constexpr const char* kMsgSplitInterrupted =
    "分割処理を中断しました。作成したファイルは削除しました。";
// A file the interrupted split made could not be removed; its name and the
// reason follow.
inline constexpr const char* kMsgCannotDelete = "ファイルを削除できません。";
inline constexpr const char* kMsgAskBatch = "自己結合ファイルが作成出来ます。作成しますか？";
inline constexpr const char* kMsgAskBatchAfterArchive =
    "自己結合ファイルが作成出来ます。\nただし、分割作業前に圧縮作業をしたので\n設定ファイルを作成す"
    "るとこをお勧めします。\n作成しますか？\n『いいえ』を押すと設定ファイルを作成します。";
inline constexpr const char* kMsgJoinStart = "結合処理を開始します。";
inline constexpr const char* kMsgAskDelete =
    "結合作業に利用した分割済みファイル・設定ファイルは削除しますか？";
inline constexpr const char* kMsgJoinDone = "結合処理は正常に終了しました。";
// An encrypted job needs the installation's fallback key and it could not
// be loaded; the reason follows on the next line.
inline constexpr const char* kMsgNoFallbackKey = "既定のキーを読み込めません。";

// The password does not give the key the set was split with; found from
// the checksum file's password check before anything is written.
inline constexpr const char* kMsgWrongPassword = "パスワードが違います。";
// The same found when no password was given and no settings key is in
// force: the installation's key was tried, and the set wants a password.
inline constexpr const char* kMsgPasswordNeeded =
    "この分割ファイルはパスワードで暗号化されています。";
// A set stored as an age file joined with no password: it is deciphered
// only with one, or joined as the age file it is when the user asks.
inline constexpr const char* kMsgAgePasswordNeeded =
    "この分割ファイルは age 形式で暗号化されています。\n"
    "パスワードを指定するか、暗号化したまま結合して下さい。";
// The checksum file cannot be read, is not what a split writes, or is not
// this set's.
inline constexpr const char* kMsgChecksumDamaged =
    "チェックサムファイル「info.sha256」が壊れています。";
// Not a failure: the checksum file names another joined file or other
// sizes (a join that knew no checksum file left it); the join goes on by
// the pieces' sizes and leaves the file where it is.
inline constexpr const char* kMsgChecksumOfOtherSet =
    "チェックサムファイル「info.sha256」は別のセットのものです。使わずに残します。";
// The password check could not run (its memory could not be had).
inline constexpr const char* kMsgCannotCheckPassword = "パスワードを確かめられません。";
// Under a failure that removed the joined file: nothing of the set is lost.
inline constexpr const char* kMsgPiecesKept = "分割ファイルは残してあります。";

// A set of another splitter (NAME.001, NAME.002, ...): a piece is missing
// before a later one, or is of a size no split makes, or its checksum file
// names other pieces than these. The name follows on a line of its own.
inline constexpr const char* kMsgPieceMissing = "分割ファイルが足りません。";
inline constexpr const char* kMsgPieceSizeWrong = "分割ファイルの大きさが揃っていません。";
inline constexpr const char* kMsgChecksumDiffers =
    "チェックサムファイルが分割ファイルと合いません。";
// Such a set's last piece is as large as the others: the set may go on.
// The name a further piece would have follows on a line of its own.
inline constexpr const char* kMsgMayGoOn =
    "最後の分割ファイルが他と同じ大きさです。\n続きの分割ファイルが欠けているかもしれません。";
// The joined file is whole, but a piece could not be deleted (a read-only
// disc, a folder of someone else's); nothing more is deleted then.
inline constexpr const char* kMsgPiecesNotDeleted =
    "分割ファイルを削除できませんでした。\n結合したファイルはできています。";
// The user interrupted the join.
inline constexpr const char* kMsgJoinInterrupted =
    "結合処理を中断しました。\n作りかけのファイルは削除し、分割ファイルは残してあります。";
// A set spread over several media: the piece named on the next line is not
// on the medium that is in; the prompt for the next disk follows.
inline constexpr const char* kMsgPieceNotInDrive = "次の分割ファイルがありません。";
// The same for a recovery volume, asked for when a piece needs rebuilding.
inline constexpr const char* kMsgVolumeNotInDrive = "次の回復ファイルがありません。";

// A piece of the wrong size, or whose bytes do not match its digest; the
// piece's name follows on a line of its own, which stays as it is in
// every language.
inline constexpr const char* kMsgPieceDamaged = "分割ファイルが壊れています。";
inline std::string DamagedPieceMessage(const std::string& name) {
    return std::string(kMsgPieceDamaged) + "\n" + name;
}

// A scrambled split whose names, within the pieces it needs, would take a
// name that Windows and its FAT and exFAT media refuse, or that code page
// 932 cannot write; refused before any piece is written. The first such
// name follows on a line of its own.
inline constexpr const char* kMsgUnfitPieceName =
    "Windows やそのディスクでは使えない分割ファイル名になります。";
inline std::string UnfitPieceNameMessage(const std::string& name) {
    return std::string(kMsgUnfitPieceName) + "\n" + name;
}

// Added under the refusal of a scrambled split that needs more pieces than
// its seed's names give: how many the seed allows, and the smallest piece
// size (KB of 1000 bytes, rounded up) that needs no more; the second line
// only when some size fits.
inline constexpr const char* kMsgScrambledLimitPattern =
    "この初期ファイル名で作れる分割ファイルは %d 個までです。";
inline constexpr const char* kMsgScrambledPieceSizePattern =
    "収まる最小の分割サイズは %d KB です。";

// Recovery volumes asked for where they cannot be made; refused before
// any piece is written.
inline constexpr const char* kMsgRecoveryTooManyPieces =
    "分割ファイルが 32768 個を超えるため、回復データを作成できません。";
// On the removable destination: one recovery volume with the set's
// description is larger than a whole medium; the numbers are KB of 1000
// bytes, the volume's rounded up and the medium's down. When a smaller
// piece size leaves room, the second line names the largest, in bytes.
inline constexpr const char* kMsgVolumeTooLargePattern =
    "回復ファイルが 1 枚のディスクに入りません。回復ファイル 1 個に %d KB "
    "必要ですが、ディスク全体で "
    "%d KB です。";
inline constexpr const char* kMsgVolumePieceSizePattern =
    "分割サイズを %d バイト以下にすれば入ります。";
// One volume's accumulator alone passes the memory budget; the memory it
// would need follows, in MB of 1,000,000 bytes, rounded up.
inline constexpr const char* kMsgRecoveryNeedsMemory =
    "回復データの作成に必要なメモリが足りません。";
inline std::string RecoveryMemoryMessage(std::int64_t bytes) {
    std::string text = kMsgRecoveryNeedsMemory;
    text += "\n";
    text += std::to_string((bytes + 999999) / 1000000);
    text += " MB";
    return text;
}

// A join that found pieces missing or of the wrong size and rebuilt them
// from the recovery volumes with par2; each piece's name follows on a line
// of its own.
inline constexpr const char* kMsgPiecesRebuilt = "回復ファイルから分割ファイルを復元しました。";
inline constexpr const char* kMsgRebuildFailed = "分割ファイルを復元できませんでした。";
// Fewer recovery volumes than missing pieces: the names, then how many
// more volumes it would take.
inline constexpr const char* kMsgTooFewVolumes =
    "回復ファイルが足りないため、分割ファイルを復元できません。";
inline constexpr const char* kMsgVolumesNeeded = "不足している回復ファイルの数：";

inline std::string NamesMessage(const char* text, const std::vector<std::string>& names) {
    std::string out = text;
    for (const std::string& name : names) {
        out += "\n";
        out += name;
    }
    return out;
}
inline std::string RebuiltMessage(const std::vector<std::string>& names) {
    return NamesMessage(kMsgPiecesRebuilt, names);
}
inline std::string RebuildFailedMessage(const std::vector<std::string>& names) {
    return NamesMessage(kMsgRebuildFailed, names);
}
inline std::string TooFewVolumesMessage(const std::vector<std::string>& names, std::int64_t more) {
    std::string out = NamesMessage(kMsgTooFewVolumes, names);
    out += "\n";
    out += kMsgVolumesNeeded;
    out += std::to_string(more);
    return out;
}

}  // namespace cleavix
