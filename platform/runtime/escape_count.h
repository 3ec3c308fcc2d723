// The escape count every iteration returns, on either path, and the palette reads: the
// iteration, counted from 1, in which |z|^2 first exceeded 4.
#pragma once

#include <cstdint>

// Escape count of a point whose orbit stayed within radius 2 for the whole limit.
constexpr int32_t NotEscaped = 2147483647;
