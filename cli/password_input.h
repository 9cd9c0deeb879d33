#pragma once
// Where a password comes from: the first line of a file or of standard input,
// or a prompt on the terminal that does not echo. Never the command line,
// where every user of the machine could read it.

#include <cstddef>
#include <cstdio>
#include <string>

#include "workers/secret_wipe.h"

namespace cleavix::cli {

// The longest password the split dialog's field takes; a longer one could be
// split here but never joined there.
inline constexpr std::size_t kMaxPasswordBytes = 254;

// The prompts at the terminal.
inline constexpr const char* kPasswordPrompt = "パスワード: ";
inline constexpr const char* kPasswordAgainPrompt = "パスワード（確認）: ";

// An encrypted set joined with no password given and no settings key in
// force: the join would run on the fallback key and find the password wrong,
// which says nothing of what the user left out.
inline constexpr const char* kPasswordHint =
    "--password-file F か --ask-password でパスワードを指定して下さい。";

// A set stored as an age file joined with neither a password nor the
// choice to keep it encrypted: the join refused it before writing anything.
inline constexpr const char* kAgePasswordHint =
    "--password-file F か --ask-password でパスワードを指定するか、\n"
    "--keep-encrypted で暗号化したまま結合して下さい。";

// Reads the first line of `in` without its line end ("\n" or "\r\n") into
// `password`. Returns 0, or 1 with `error` set when the line is too long or
// the read fails. An empty first line, or an empty input, is an empty password.
// `maxBytes` is the longest line taken (the settings key is one byte longer
// than a job's password).
[[nodiscard]] int ReadPasswordLine(std::FILE* in, std::string& password, std::string& error,
                                   std::size_t maxBytes = kMaxPasswordBytes);

// The same for the file at `path`, or for standard input when it is "-".
[[nodiscard]] int ReadPasswordFile(const std::string& path, std::string& password,
                                   std::string& error);

// Prompts on standard error and reads a line from the terminal on standard
// input with echo off. `confirm` asks a second time and requires the same
// answer, for a password that encrypts. Returns 1 with `error` set when
// standard input is no terminal or the answers differ.
[[nodiscard]] int AskPassword(bool confirm, std::string& password, std::string& error,
                              std::size_t maxBytes = kMaxPasswordBytes);

}  // namespace cleavix::cli
