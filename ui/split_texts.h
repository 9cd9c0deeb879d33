#pragma once
// The split dialog's own texts.

#include <string_view>

#include "workers/worker_texts.h"  // kRecoveryOverPieces, also the archive step's

namespace cleavix {

inline constexpr std::string_view kSplitOpeningGuide =
    "■ファイル名■\n分割するファイルのファイル名を『追加』ボタンを押して、リストに追加して下さい。\n"
    "なお、分割するファイルを複数指定した場合は\n自動的にそれらのファイルは圧縮されます。";

inline constexpr int kSplitPages = 6;

// Pages 1 to 6 as the back button (1020) shows them.
inline constexpr std::string_view kSplitPagesBack[kSplitPages] = {
    "■ファイル名■\n分割するファイルのファイル名を『追加』ボタンを押して、リストに追加して下さい。\n"
    "また、分割作業ウインドウに直接ファイル・フォルダをドラッグ＆ドロップしても追加できます。\n"
    "詳しくはヘルプを参照して下さい。",
    "■分割サイズ■\n分割するファイルをどのくらいのサイズで分割するかを入力してください。\n"
    "単位は KB（1KB = 1000 バイト）です。\n"
    "『FDなどの記録メディアの容量』を押すと、いくつかある記録メディアにちょうど入るサイズが入力"
    "されます。",
    "■ファイルの保存先■\n分割したファイルを保存する保存先を指定して下さい。\n"
    "選択肢は３つで、分割するファイルと同じ場所\n"
    "フロッピーディスク、『参照』で選んだフォルダのどれかを選べます。",
    "■パスワード■\n分割時に暗号化するのなら\nパスワードをONにして、パスワードを入力して下さい。\n"
    "方式は『標準 (age)』が安全です。『互換』は古いCleavix用です。",
    "■初期ファイル名■\n分割済みファイルのファイル名をグチャグチャにしたいのなら\n"
    "ファイル名作成をONにして、元となる初期ファイル名を入力して下さい。",
    "■自己結合■\nパスワード・ファイル名作成をOFFにすると\n"
    "単純な分割となるので自己結合ファイル(auto.bat)を\n設定ファイル(info.set)"
    "のかわりに作成します。",
};

// Pages 1 and 2 as the forward button (1021) shows them; 3 to 6 read alike.
inline constexpr std::string_view kSplitPage1Forward =
    "■ファイル名■\n分割するファイルのファイル名を入力して下さい。\n"
    "ただし、『参照』ボタンを利用した方が簡単かつ確実です。";
inline constexpr std::string_view kSplitPage2Forward =
    "■分割サイズ■\n分割するファイルをどのくらいのサイズで分割するかを入力してください。\n"
    "単位は KB（1KB = 1000 バイト）です。\n"
    "『FDのサイズに設定』を押すと、FDにちょうど入るサイズが入力されます。";

inline constexpr std::string_view kSameFolderText = "分割するファイルと同じ場所";
inline constexpr std::string_view kFloppyText = "フロッピーディスク";
inline constexpr std::string_view kPasswordOff = "パスワード/OFF";
inline constexpr std::string_view kPasswordOn = "パスワード/ON";
// The cipher of an encrypted split: age, which any age tool opens once the
// pieces are joined, or the keystream that older copies decipher themselves.
inline constexpr std::string_view kCipherAgeText = "標準 (age)";
inline constexpr std::string_view kCipherKeystreamText = "互換";
inline constexpr std::string_view kNamesOff = "ファイル名作成/OFF";
inline constexpr std::string_view kNamesOn = "ファイル名作成/ON";

inline constexpr std::string_view kNoPieceSize = "ファイルの分割サイズが設定されていません。";
inline constexpr std::string_view kNoFilesListed =
    "ファイルが指定されていません。\n追加ボタンを押して、分割したいファイルをリストに追加して下さい"
    "。";
inline constexpr std::string_view kBadSplitRecoveryVolumes =
    "回復ファイルの数は 0 から 32768 までの数字で記入して下さい。";
// A start while a split or join is still running: only one job runs at a time.
inline constexpr std::string_view kJobStillRunning =
    "前の作業がまだ終わっていません。\n作業が終わってから、もう一度やり直して下さい。";

}  // namespace cleavix
