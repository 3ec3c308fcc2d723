#pragma once

#include <cstdint>

// Escape count of a point whose orbit stayed within radius 2 for the whole limit.
constexpr int32_t NotEscaped = 2147483647;
