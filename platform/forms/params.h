// The program's arguments, as the application recorded them before Qt saw them.
#pragma once

#include <string>

// 0 is the program, 1.. the arguments; past the end, "".
std::string ParamStr(int index);
int ParamCount();

// Replaces the recorded arguments: argv[0] .. argv[argc - 1], a null entry read as "".
void RecordParams(int argc, const char* const* argv);
