#pragma once
// Where the program and its read-only data live.

#include <string>

#include "platform/file_system.h"

namespace cleavix {

// The folder of the running program file, ending with '/'; empty when the
// system does not tell (no /proc).
std::string ProgramFolder();

// The folder of the read-only data (help, images, the installation
// configuration): "../share/cleavix/" beside an installed program's bin/
// folder, else the program's own folder, where the build tree puts them.
std::string DataFolder(FileSystem& files, const std::string& programFolder);

// The folder of the message catalogs, <language>/LC_MESSAGES/cleavix.mo:
// "../share/locale/" beside the program's bin/ folder, in the build tree as
// once installed.
std::string LocaleFolder(const std::string& programFolder);

// Chooses the language from the environment (CLEAVIX_LANG, LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG) among Japanese and the catalogs of
// LocaleFolder, and uses it. Returns the language chosen.
std::string UseLanguageOfEnvironment(FileSystem& files, const std::string& programFolder);

// The same for the tool, whose texts go to a terminal: English, in ASCII,
// where the locale's character set is not UTF-8 and CLEAVIX_LANG does not
// say otherwise (ChooseTerminalLanguage). Call it after
// setlocale(LC_ALL, "").
std::string UseTerminalLanguageOfEnvironment(FileSystem& files, const std::string& programFolder);

}  // namespace cleavix
