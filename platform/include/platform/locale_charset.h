#pragma once
// The character set of the locale the program runs under, which decides
// whether a terminal can show the Japanese texts.

namespace cleavix {

// Whether the program's locale writes UTF-8. Call it after
// setlocale(LC_ALL, ""). A locale the system loaded answers for itself; one
// it could not load (not generated here) is judged by its name, so that
// "ja_JP.UTF-8" counts as UTF-8 on a machine that lacks it and "C" does not.
bool LocaleWritesUtf8();

}  // namespace cleavix
