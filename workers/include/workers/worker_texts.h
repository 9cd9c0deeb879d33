#pragma once
// The texts the workers show, byte for byte as the user knows them.

namespace cleavix {

inline constexpr const char* kStatusSplitting = "分割処理中・・・";
inline constexpr const char* kStatusCompressing = "圧縮処理中・・・";
inline constexpr const char* kStatusExtracting = "解凍処理中・・・";
// Shown by the front end itself, just before it starts a join.
inline constexpr const char* kStatusJoining = "結合処理中・・・";

// More volumes than pieces would rebuild nothing more than one per piece.
// The split dialog says it before the start where the pieces are known
// then; the archive step once the archive is made.
inline constexpr const char* kRecoveryOverPieces =
    "回復ファイルの数は、分割後のファイル数 %d 以下にして下さい。";

inline constexpr const char* kSplitFailed =
    "分割処理中にエラーが起きました。\n再度やり直してください。";
inline constexpr const char* kJoinFailed =
    "結合処理中にエラーが起きました。\n再度やり直してください。";
// An extraction that did not bring back every file whole; the archive stays.
inline constexpr const char* kExtractFailed =
    "解凍処理中にエラーが起きました。\n再度やり直してください。";
// Before the lines (a name, then why) of what a folder's add left out.
inline constexpr const char* kArchiveLeftOut = "次のものは書庫に入れませんでした。";
inline constexpr const char* kArchiverMissing =
    "UNLHA32.DLLがありません。\nUNLHA32.DLLについてはヘルプを参照して下さい。";
inline constexpr const char* kArchiverEntryMissing =
    "UNLHA32.DLLの中に『 Unlha 』関数を見つけられませんでした。\n"
    "UNLHA32.DLLが古いバージョンでないかどうか確かめて下さい。";

}  // namespace cleavix
