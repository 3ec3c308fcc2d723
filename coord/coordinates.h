// Conversion between decimal text and coordinate pairs (an unevaluated sum Hi + Lo of two
// Extended values). Neither direction goes through floating-point text conversion.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/extended.h"

// The exact sum Hi + Lo (each cut after its 135th fraction bit) as "[-]n." followed by
// Places digits, cut and never rounded. ERangeError when the magnitude's integer part passes
// 2147483647; EInvalidOp when a part's magnitude reaches 2^63.
std::string PairToDecimal(int32_t Places, Extended Hi, Extended Lo);

// Decimal text to a pair: Hi holds the integer part and the first 60 binary places of the
// fraction, Lo the next 75 (rounded once to 64 bits). EConvertError "'%s' は整数ではありません"
// naming the first offending piece.
void DecimalToPair(std::string Text, Extended& Hi, Extended& Lo);
