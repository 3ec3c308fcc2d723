#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

Each seed is one interesting input: the worked examples of each routine, its error edges and
the extremes of its operands. Run it again after changing a seed; the fuzzers only read the
files it writes.
"""
from fractions import Fraction
from decimal import Decimal, getcontext
import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

getcontext().prec = 6000
if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)


# ---- Extended values -------------------------------------------------------------------------

def extended_bytes(value):
    """The 10-byte x87 encoding of the nearest Extended to a Fraction, or of 'inf', '-inf',
    'nan', '-0'."""
    if value == "inf":
        return struct.pack("<QH", 1 << 63, 0x7FFF)
    if value == "-inf":
        return struct.pack("<QH", 1 << 63, 0xFFFF)
    if value == "nan":
        return struct.pack("<QH", 0xC000000000000000, 0x7FFF)
    if value == "-0":
        return struct.pack("<QH", 0, 0x8000)
    v = Fraction(value)
    sign = 0x8000 if v < 0 else 0
    v = abs(v)
    if v == 0:
        return struct.pack("<QH", 0, sign)
    # Exponent e with 2^e <= v < 2^(e+1), then the 64-bit significand rounded to even.
    e = v.numerator.bit_length() - v.denominator.bit_length()
    if Fraction(2) ** e > v:
        e -= 1
    e = max(e, -16382)  # below this the value is subnormal and keeps the smallest exponent
    scaled = v / Fraction(2) ** (e - 63)
    q, r = divmod(scaled.numerator, scaled.denominator)
    if 2 * r > scaled.denominator or (2 * r == scaled.denominator and q & 1):
        q += 1
    if q == 1 << 64:
        q >>= 1
        e += 1
    biased = e + 16383 if q >> 63 else 0
    assert biased < 0x7FFF, "overflow"
    return struct.pack("<QH", q, sign | biased)


def p2(e):
    return Fraction(2) ** e


def dec(text):
    return Fraction(Decimal(text))


# ---- TFix150 operands ------------------------------------------------------------------------

def fix_limbs(value):
    """The six limbs of a multiple of 2^-150 (Fraction), L0 signed."""
    n = Fraction(value) * p2(150)
    assert n.denominator == 1, value
    n = n.numerator
    fractions = []
    for _ in range(5):
        fractions.append(n & (2**30 - 1))
        n >>= 30
    return [n] + fractions[::-1]


def fix_trunc(value):
    """A value truncated toward zero to a multiple of 2^-150."""
    v = Fraction(value)
    n = abs(v) * p2(150)
    n = n.numerator // n.denominator
    return Fraction(-n if v < 0 else n) / p2(150)


def operand_bytes(limbs):
    return struct.pack("<6i", *limbs)


FIX_OPS = {"from": 0, "add": 1, "sub": 2, "neg": 3, "double": 4, "mul": 5, "square": 6}


def fix_input(op, a, b=None):
    a_bytes = operand_bytes(fix_limbs(a))
    b_bytes = operand_bytes(fix_limbs(b if b is not None else 0))
    return bytes([FIX_OPS[op], 0, 0]) + a_bytes + b_bytes


def fix_from_input(x):
    raw = extended_bytes(x)
    return bytes([FIX_OPS["from"], 0, 0]) + raw + bytes(14) + bytes(24)


# ---- Seeds -----------------------------------------------------------------------------------

def decimal_to_pair_seeds():
    texts = {
        "neg-half": "-0.5", "half": "0.5", "one-quarter": "1.25", "tenth": "0.1",
        "neg-1.2": "-1.2", "deep-x": "-0.743643887037158704752191506114774",
        "integer": "5", "empty-fraction": "5.", "plus": "+0.5", "leading-space": " 1.5",
        "lone-fraction": ".5", "neg-lone-fraction": "-.5", "lone-point": ".",
        "two-points": "1.2.3", "letter": "0.1x", "space-in-fraction": "0. 5",
        "space-before-point": "1 .5", "exponent-after-point": "1.5e3", "exponent": "1e3",
        "empty": "", "neg-zero": "-0.0", "int-max": "2147483647.999",
        "int-min": "-2147483648.5", "past-int-max": "2147483648.5",
        "double-minus": "--5.5", "space-minus": " -1.5", "hex": "0x10.5",
        "fifteen": "15.99999999999999999999999999999999999999999",
        "many-nines": "0." + "9" * 120, "long-tail": "3." + "1415926535" * 30,
        "smallest-place": "0." + "0" * 40 + "2",
        "bit-135": "0.000000000000000000000000000000000000000022958874039497802890014385492337",
        "tie-in-lo": "0.0000000000000000008673617379884035472059622406959533691406250001",
    }
    return {name: text.encode("latin-1") for name, text in texts.items()}


def pair_to_decimal_seeds():
    rows = {
        "neg-half": (3, dec("-0.5"), 0), "neg-1.2": (3, dec("-1.2"), 0),
        "neg-1.2-25": (25, dec("-1.2"), 0), "cut-nines-2": (2, dec("0.9999"), 0),
        "cut-nines-4": (4, dec("0.9999"), 0), "lo-borrow": (30, dec("1.25"), -p2(-70)),
        "borrow-to-integer": (25, 1, -p2(-70)), "above-neg-half": (3, dec("-0.5"), p2(-60)),
        "above-neg-half-20": (20, dec("-0.5"), p2(-60)), "neg-1.75": (5, dec("-1.75"), 0),
        "neg-tiny": (3, dec("-0.0001"), 0), "zero": (3, 0, 0), "neg-zeros": (3, "-0", "-0"),
        "no-places": (0, dec("-0.5"), 0), "integer-only": (0, dec("123.75"), 0),
        "negative-places": (-2, dec("123.75"), 0), "int-max": (3, dec("2147483647.5"), 0),
        "below-bit-135": (45, 1, p2(-140)), "third": (45, Fraction(1, 3), 0),
        "range-error": (3, p2(31), 0), "range-error-neg": (3, -p2(31), 0),
        "invalid-op": (3, p2(63), 0), "invalid-op-neg": (3, -p2(63), 0),
        "invalid-op-lo": (3, 0, -p2(63)), "infinity": (3, "inf", 0), "nan": (3, 0, "nan"),
        "cancel-large": (200, p2(62), -p2(62) + dec("0.5")),
        "subnormal": (200, p2(-16445), 0), "all-places": (200, Fraction(1, 3), p2(-100)),
        "just-below-2-63": (3, p2(63) - 1, -p2(63) + 2),
    }
    seeds = {}
    for name, (places, hi, lo) in rows.items():
        seeds[name] = extended_bytes(hi) + extended_bytes(lo) + bytes([places + 5])
    return seeds


def str_to_float_seeds():
    max_ext = (p2(64) - 1) * p2(16383 - 63)
    threshold = (p2(64) - Fraction(1, 2)) * p2(16383 - 63)
    min_sub = p2(-16445)

    def sci(v, digits, up=False):
        """v in scientific notation, cut (or raised by one unit) after `digits` digits."""
        e = len(str(v.numerator)) - len(str(v.denominator))
        while Fraction(10) ** e > v:
            e -= 1
        while Fraction(10) ** (e + 1) <= v:
            e += 1
        m = v / Fraction(10) ** (e - digits + 1)
        m = m.numerator // m.denominator + (1 if up else 0)
        s = str(m)
        return s[0] + "." + s[1:] + "e" + str(e)

    texts = {
        "default-length": "2.4", "zero": "0", "neg-zero": "-0", "spaces": " 1.5 ",
        "exponent": "1e3", "neg-exponent": "1E-3", "plus-point": "+.5", "point-last": "5.",
        "lone-point": ".", "empty": "", "no-mantissa": "e5", "no-exponent-digits": "1e",
        "exponent-sign-only": "1e+", "comma": "1,5", "hex": "0x10", "inf": "inf", "nan": "nan",
        "tab": "\t1", "huge-exponent": "1e99999999999999999999",
        "tiny-exponent": "1e-99999999999999999999", "neg-zero-exponent": "-0e-99999",
        "max": sci(max_ext, 30), "overflow-threshold": sci(threshold, 80, up=True),
        "below-threshold": sci(threshold, 80), "min-subnormal": sci(min_sub, 60),
        "below-half-min-subnormal": sci(min_sub / 2, 4000),
        "above-half-min-subnormal": sci(min_sub / 2, 4000, up=True),
        "tie-even-down": "18446744073709551617", "tie-even-up": "18446744073709551619",
        "tenth": "0.1", "long-tie": "0." + "0" * 100 + "1",
        "double-max": "1.7976931348623157e308", "1e5000": "1e5000", "1e-5000": "1e-5000",
    }
    return {name: text.encode("latin-1") for name, text in texts.items()}


def fix150_seeds():
    third = Fraction(1, 3)
    ext_third = Fraction(0xAAAAAAAAAAAAAAAB, 2**65)
    ext_neg_12 = -Fraction(0x999999999999999A, 2**63)
    seeds = {
        "from-half": fix_from_input(Fraction(1, 2)),
        "from-neg-half": fix_from_input(Fraction(-1, 2)),
        "from-third": fix_from_input(ext_third),
        "from-neg-third": fix_from_input(-ext_third),
        "from-neg-1.2": fix_from_input(ext_neg_12),
        "from-ulp": fix_from_input(p2(-150)), "from-neg-ulp": fix_from_input(-p2(-150)),
        "from-half-ulp": fix_from_input(p2(-151)), "from-neg-zero": fix_from_input("-0"),
        "from-top": fix_from_input(p2(31) - p2(-32)),
        "from-bottom": fix_from_input(-(p2(31) - p2(-32))),
        "from-2-31": fix_from_input(p2(31)), "from-neg-2-31": fix_from_input(-p2(31)),
        "from-inf": fix_from_input("inf"), "from-nan": fix_from_input("nan"),
        "add": fix_input("add", dec("2.5"), dec("-0.75")),
        "sub": fix_input("sub", dec("2.5"), dec("-0.75")),
        "sub-reverse": fix_input("sub", dec("-0.75"), dec("2.5")),
        "neg": fix_input("neg", dec("2.5")), "neg-neg-half": fix_input("neg", dec("-0.5")),
        "double-neg": fix_input("double", dec("-0.75")),
        "borrow-through": fix_input("sub", 0, p2(-150)),
        "add-top": fix_input("add", p2(31) - 1, 1),
        "add-carry-top": fix_input("add", p2(31) - dec("0.5"), dec("0.5")),
        "add-bottom": fix_input("add", -p2(31) + dec("0.5"), dec("-0.5")),
        "sub-bottom-fits": fix_input("sub", -p2(31) + dec("0.5"), dec("0.5")),
        "sub-bottom": fix_input("sub", -p2(31), dec("0.5")),
        "sub-top": fix_input("sub", p2(31) - dec("0.75"), dec("-0.5")),
        "neg-bottom": fix_input("neg", -p2(31)),
        "neg-bottom-half": fix_input("neg", -p2(31) + dec("0.5")),
        "neg-top-half": fix_input("neg", p2(31) - dec("0.5")),
        "double-top": fix_input("double", p2(30) - dec("0.25")),
        "double-bottom": fix_input("double", -p2(30)),
        "double-past-top": fix_input("double", p2(30)),
        "mul-halves": fix_input("mul", dec("0.5"), dec("0.5")),
        "mul-signs": fix_input("mul", dec("-0.5"), dec("0.75")),
        "mul-third": fix_input("mul", fix_trunc(third), 3),
        "square-neg-1.2": fix_input("square", fix_trunc(dec("-1.2"))),
        "mul-1.2": fix_input("mul", fix_trunc(dec("1.2")), fix_trunc(dec("-1.2"))),
        "square-below-one": fix_input("square", 1 - p2(-150)),
        "mul-digit-top": fix_input("mul", dec("-32767.75"), dec("32767.5")),
        "mul-neg-ulp": fix_input("mul", -p2(-150), dec("0.5")),
        "mul-too-large": fix_input("mul", p2(31) - p2(-150), p2(30) + p2(-150)),
        "mul-bottom": fix_input("mul", -p2(31) + dec("0.5"), dec("0.5")),
        "mul-largest": fix_input("mul", p2(30) - p2(-150), -1),
        "square-2-15": fix_input("square", 32768),
        "square-46340": fix_input("square", 46340),
        "square-46341": fix_input("square", 46341),
        "mul-all-ones": fix_input("mul", 1 - p2(-150), -(p2(30) - p2(-150))),
    }
    return seeds


def write(target, seeds):
    folder = os.path.join(CORPUS, target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in sorted(seeds.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    write("fuzz_decimal_to_pair", decimal_to_pair_seeds())
    write("fuzz_pair_to_decimal", pair_to_decimal_seeds())
    write("fuzz_str_to_float", str_to_float_seeds())
    write("fuzz_fix150", fix150_seeds())


if __name__ == "__main__":
    main()
