// The program's arguments, as the application recorded them before Qt saw them.
#pragma once

#include <string>

// 0 is the program, 1.. the arguments; past the end, "".
std::string ParamStr(int index);

// Replaces the recorded arguments: argv[0] .. argv[argc - 1], a null entry read as "".
void RecordParams(int argc, const char* const* argv);

// The arguments as the user typed them, which the system hands over in the character set of
// the user's locale (LC_ALL, LC_CTYPE, LANG): RecordParams with each one read in that set into
// the program's UTF-8.
void RecordLocaleParams(int argc, const char* const* argv);

// `text`, written in the character set `codeset` (as nl_langinfo names it), as UTF-8. UTF-8 and
// ASCII ("ANSI_X3.4-1968", the C locale's) give the bytes as they are, as does text that is not
// valid in the set or a set the system cannot convert from.
std::string ToUtf8From(const std::string& text, const std::string& codeset);
