// Text conversions and formatting of the runtime. The decimal separator is always ".",
// whatever the process locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/runtime/extended.h"

// Optional leading spaces (character 32 only), an optional "+" or "-", one or more decimal
// digits and nothing else, from -2147483648 to 2147483647. Otherwise
// EConvertError "'%s' は整数ではありません" with the whole text.
int32_t StrToInt(std::string_view text);

// Optional leading spaces, an optional sign, decimal digits with an optional fraction after
// ".", an optional exponent ("E" or "e", optional sign, digits), optional trailing spaces.
// The result is the nearest Extended (ties to even). Text outside this syntax, or a value
// beyond the Extended range, raises EConvertError "'%s' は浮動小数点数ではありません".
Extended StrToFloat(std::string_view text);

std::string IntToStr(int64_t value);

// "%.4e" of the runtime: four significant digits (one, ".", three more),
// "E", the exponent's sign and at least three exponent digits (2.4 gives "2.400E+000"),
// correctly rounded from the Extended value.
std::string FormatExp4(Extended value);

// Formats with the directives "%d", "%s" and "%.4e", each taking the next argument in turn,
// and "%%". An argument of the wrong kind, or too few, is a programming error.
using FormatArg = std::variant<int32_t, std::string, Extended>;
std::string Format(std::string_view pattern, const std::vector<FormatArg>& args);
