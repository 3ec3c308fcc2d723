// Tests stand in for the command line: the program records its arguments only once, at start.
#pragma once

#include <string>
#include <vector>

// Replaces the arguments ParamStr reads; params[0] stands for the program.
void SetParams(const std::vector<std::string>& params);
