// FixMul, the square and the step's three products against ReferenceFixMul, the row-by-row
// product they replaced: the same limbs for every product, and EIntOverflow for exactly the
// same operands.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fixed/fix150.h"
#include "tests/reference/fix_mul_reference.h"
#include "tests/reference/fix_step_products.h"
#include "tests/reference/fix_test_support.h"
#include "tests/reference/raised_error.h"

namespace {

using fixtest::kMask;
using fixtest::TFixRandom;

constexpr int kMaxReports = 10;

using TMul = void (*)(TFix150&, TFix150);

struct TOutcome {
    bool raised = false;
    TFix150 value{};
};

TOutcome Multiply(TMul mul, const TFix150& A, const TFix150& B)
{
    TOutcome outcome;
    outcome.value = A;
    outcome.raised = reference::Raises<EIntOverflow>([&] { mul(outcome.value, B); });
    if (outcome.raised)
        outcome.value = {};
    return outcome;
}

class FixMulTwinTest : public testing::Test {
protected:
    // Returns false (and reports the first few) when FixMul and the twin disagree.
    bool Check(const TFix150& A, const TFix150& B)
    {
        ++checked_;
        const TOutcome got = Multiply(FixMul, A, B);
        const TOutcome want = Multiply(fixtest::ReferenceFixMul, A, B);
        raised_ += want.raised;
        if (got.raised == want.raised && got.value == want.value)
            return true;
        if (++failures_ <= kMaxReports) {
            ADD_FAILURE() << "A = " << testing::PrintToString(A)
                          << "\nB = " << testing::PrintToString(B) << "\ngot "
                          << (got.raised ? "EIntOverflow" : testing::PrintToString(got.value))
                          << ", the row product gives "
                          << (want.raised ? "EIntOverflow" : testing::PrintToString(want.value));
        }
        return false;
    }

    void CheckBothOrders(const TFix150& A, const TFix150& B)
    {
        Check(A, B);
        Check(B, A);
    }

    int failures_ = 0;
    int checked_ = 0;
    int raised_ = 0;
};

// Integer limbs that put digit 11 at 0, 1 and 65535, the products around 2^30, 2^31 and 2^61,
// both ends of the range, and both sides of +-2^29, the edge of the loop's fast range; fraction
// limbs zero, all ones, one unit, one half and random; and one operand whose square carries
// through a whole word.
std::vector<TFix150> EdgeOperands()
{
    const int32_t integers[] = {
        0,
        1,
        -1,
        2,
        -2,
        32767,
        32768,
        -32768,
        -32769,
        46340,
        46341,
        -46341,
        65535,
        65536,
        -65536,
        (1 << 29) - 1,
        1 << 29,
        -(1 << 29),
        -(1 << 29) - 1,
        (1 << 30) - 1,
        1 << 30,
        -(1 << 30),
        INT32_MAX - 1,
        INT32_MAX,
        INT32_MIN + 1,
        INT32_MIN,
    };
    TFixRandom random(0x7A1F0001);
    std::vector<TFix150> values;
    for (int32_t l0 : integers) {
        values.push_back({l0, 0, 0, 0, 0, 0});
        values.push_back({l0, kMask, kMask, kMask, kMask, kMask});
        values.push_back({l0, 0, 0, 0, 0, 1});
        values.push_back({l0, 1 << 29, 0, 0, 0, 0});
        values.push_back({l0, 0xFF, 0, 0xF, 0, 0});
        values.push_back({l0, 0x100, kMask, 0x10, kMask, kMask});
        values.push_back({l0, random.Fraction(), random.Fraction(), random.Fraction(),
                          random.Fraction(), random.Fraction()});
    }
    // Its square lies just above a multiple of 2^192 (in units of 2^-300) with bits 150..191
    // all ones: the carry of the left-out partial products runs through the word above the cut.
    values.push_back({0x3FFF, kMask, kMask, kMask, 0x3FFFFE00, 0});
    return values;
}

TEST_F(FixMulTwinTest, EveryPairOfEdgeOperands)
{
    const std::vector<TFix150> values = EdgeOperands();
    for (const TFix150& A : values)
        for (const TFix150& B : values)
            Check(A, B);
    EXPECT_EQ(failures_, 0);
    // The table reaches both outcomes.
    EXPECT_GT(raised_, checked_ / 10);
    EXPECT_LT(raised_, checked_ - checked_ / 10);
}

TEST_F(FixMulTwinTest, RandomPairs)
{
    TFixRandom random(0x7A1F0002);
    for (int k = 0; k < 300000 && failures_ < kMaxReports; ++k) {
        switch (k % 4) {
        case 0:  // the iteration's own range
            CheckBothOrders(random.Value(-8, 7), random.Value(-8, 7));
            break;
        case 1:  // products from 2^30 up to 2^32
            CheckBothOrders(random.Value(-65536, 65536), random.Value(-65536, 65536));
            break;
        case 2:  // the whole range with its edges, against small and large factors
            CheckBothOrders(random.AnyValue(), random.Value(-4, 3));
            break;
        default: CheckBothOrders(random.AnyValue(), random.AnyValue()); break;
        }
    }
    EXPECT_EQ(failures_, 0);
}

// B = floor(2^e / A), moved by up to three units of 2^-150 each way: the products straddle
// 2^30 (where the integer limb first takes cell 22) and 2^31 (where FixMul starts to raise).
TEST_F(FixMulTwinTest, ProductsStraddlingTwoTo30AndTwoTo31)
{
    TFixRandom random(0x7A1F0003);
    mpz_class na, nb;
    for (int power : {30, 31}) {
        mpz_class target;
        mpz_ui_pow_ui(target.get_mpz_t(), 2, power + 300);
        for (int k = 0; k < 4000 && failures_ < kMaxReports; ++k) {
            const TFix150 A = random.Value(1, k % 2 ? 64 : 65535);
            fixtest::AssignMpz(na, A);
            mpz_fdiv_q(nb.get_mpz_t(), target.get_mpz_t(), na.get_mpz_t());
            for (int delta = -3; delta <= 3; ++delta) {
                const mpz_class n = nb + delta;
                if (mpz_sizeinbase(n.get_mpz_t(), 2) > 180)
                    continue;
                const TFix150 B = fixtest::FromMpz(n);
                const TFix150 minusA = fixtest::FromMpz(-na);
                const TFix150 minusB = fixtest::FromMpz(-n);
                CheckBothOrders(A, B);
                CheckBothOrders(minusA, B);
                CheckBothOrders(A, minusB);
                CheckBothOrders(minusA, minusB);
            }
        }
    }
    EXPECT_EQ(failures_, 0);
    EXPECT_GT(raised_, checked_ / 8);
}

// ---------------------------------------------------------------- square and step products

std::string Show(const TOutcome& outcome)
{
    return outcome.raised ? "EIntOverflow" : testing::PrintToString(outcome.value);
}

// FixSquare and FixStepProducts against the row product, product by product.
class FixSquareTwinTest : public testing::Test {
protected:
    void CheckSquare(const TFix150& A)
    {
        const TOutcome got = Multiply([](TFix150& X, TFix150) { FixSquare(X); }, A, A);
        const TOutcome want = Multiply(fixtest::ReferenceFixMul, A, A);
        raised_ += want.raised;
        if ((got.raised != want.raised || !(got.value == want.value)) && ++failures_ <= kMaxReports)
            ADD_FAILURE() << "square of " << testing::PrintToString(A) << ": got " << Show(got)
                          << ", the row product gives " << Show(want);
    }

    void CheckStep(const TFix150& zx, const TFix150& zy)
    {
        TFixStepProducts got{};
        const unsigned raised = FixStepProducts(zx, zy, got);
        const bool squareRaised = (raised & kFixSquareRaised) != 0;
        const bool crossRaised = (raised & kFixCrossRaised) != 0;
        const TOutcome sx = Multiply(fixtest::ReferenceFixMul, zx, zx);
        const TOutcome sy = Multiply(fixtest::ReferenceFixMul, zy, zy);
        const TOutcome cross = Multiply(fixtest::ReferenceFixMul, zy, zx);
        raised_ += cross.raised;
        const bool squaresRaise = sx.raised || sy.raised;
        bool same = squareRaised == squaresRaise && crossRaised == cross.raised;
        if (same && !squaresRaise)
            same = got.sx == sx.value && got.sy == sy.value;
        if (same && !cross.raised)
            same = got.cross == cross.value;
        if (!same && ++failures_ <= kMaxReports)
            ADD_FAILURE() << "zx = " << testing::PrintToString(zx)
                          << "\nzy = " << testing::PrintToString(zy) << "\ngot sx "
                          << (squareRaised ? "EIntOverflow" : testing::PrintToString(got.sx))
                          << ", sy " << testing::PrintToString(got.sy) << ", cross "
                          << (crossRaised ? "EIntOverflow" : testing::PrintToString(got.cross))
                          << "\nthe row product gives sx " << Show(sx) << ", sy " << Show(sy)
                          << ", cross " << Show(cross);
    }

    int failures_ = 0;
    int raised_ = 0;
};

TEST_F(FixSquareTwinTest, EdgeOperands)
{
    const std::vector<TFix150> values = EdgeOperands();
    for (const TFix150& A : values)
        CheckSquare(A);
    EXPECT_EQ(failures_, 0);
    EXPECT_GT(raised_, 0);
}

TEST_F(FixSquareTwinTest, RandomOperands)
{
    TFixRandom random(0x7A1F0004);
    for (int k = 0; k < 200000 && failures_ < kMaxReports; ++k) {
        switch (k % 4) {
        case 0: CheckSquare(random.Value(-8, 7)); break;
        // Squares around 2^30 and 2^31, and both sides of the fast range at +-2^29.
        case 1: CheckSquare(random.Value(-65536, 65536)); break;
        case 2: CheckSquare(random.Value(-(1 << 29) - 2, (1 << 29) + 1)); break;
        default: CheckSquare(random.AnyValue()); break;
        }
    }
    EXPECT_EQ(failures_, 0);
}

// A square whose magnitude is within a few units of 2^31 (where it starts to raise) and 2^30.
TEST_F(FixSquareTwinTest, SquaresStraddlingTwoTo30AndTwoTo31)
{
    for (int power : {30, 31}) {
        mpz_class root;
        mpz_class target;
        mpz_ui_pow_ui(target.get_mpz_t(), 2, power + 300);
        mpz_sqrt(root.get_mpz_t(), target.get_mpz_t());
        for (int delta = -20; delta <= 20; ++delta) {
            const mpz_class n = root + delta;
            CheckSquare(fixtest::FromMpz(n));
            CheckSquare(fixtest::FromMpz(-n));
        }
    }
    EXPECT_EQ(failures_, 0);
    EXPECT_GT(raised_, 0);
}

TEST_F(FixSquareTwinTest, StepProductsOfEdgeOperands)
{
    const std::vector<TFix150> values = EdgeOperands();
    for (const TFix150& zx : values)
        for (const TFix150& zy : values)
            CheckStep(zx, zy);
    EXPECT_EQ(failures_, 0);
    EXPECT_GT(raised_, 0);
}

TEST_F(FixSquareTwinTest, StepProductsOfRandomOperands)
{
    TFixRandom random(0x7A1F0005);
    for (int k = 0; k < 100000 && failures_ < kMaxReports; ++k) {
        switch (k % 4) {
        case 0: CheckStep(random.Value(-8, 7), random.Value(-8, 7)); break;
        case 1: CheckStep(random.Value(-65536, 65536), random.Value(-65536, 65536)); break;
        case 2: CheckStep(random.Value(-(1 << 29) - 2, (1 << 29) + 1), random.Value(-4, 3)); break;
        default: CheckStep(random.AnyValue(), random.AnyValue()); break;
        }
    }
    EXPECT_EQ(failures_, 0);
}

// ---------------------------------------------------------------- next to the cut

// The products here leave out their partial products wholly below 2^128 (a0 * b0 and the low
// words of a0 * b1 and a1 * b0, of the magnitudes' 64-bit words), whose carry into bit 128 is
// 0, 1 or 2, and add it only when bits 128..149 of the rest are within two of carrying into
// bit 150, the cut. These operands put the exact product within a few units of a multiple of
// 2^150 (in units of 2^-300), below or above it, where the left-out carry decides the result.

mpz_class Word(const mpz_class& v, int k)
{
    mpz_class w = v >> (64 * k);
    mpz_fdiv_r_2exp(w.get_mpz_t(), w.get_mpz_t(), 64);
    return w;
}

// Whether the product of A and B is one whose bits below the cut call for the left-out carry
// (near), and whether that carry crosses the cut (crossed).
struct TCutCase {
    bool near, crossed;
};

TCutCase CutCaseOf(const TFix150& A, const TFix150& B)
{
    const mpz_class a = abs(fixtest::ToMpz(A)), b = abs(fixtest::ToMpz(B));
    const mpz_class mask64 = (mpz_class(1) << 64) - 1;
    const mpz_class leftOut = Word(a, 0) * Word(b, 0) +
        ((((Word(a, 0) * Word(b, 1)) & mask64) + ((Word(a, 1) * Word(b, 0)) & mask64)) << 64);
    const mpz_class product = a * b;
    const mpz_class rest = product - leftOut;
    const mpz_class below = (rest >> 128) & ((mpz_class(1) << 22) - 1);
    return {below >= (1 << 22) - 2, (rest >> 150) != (product >> 150)};
}

// Residues of the exact product modulo 2^150: just above a multiple (where the left-out carry
// crosses), just below one, and around the left-out part's own size.
std::vector<mpz_class> ResiduesNextToTheCut()
{
    const mpz_class one = 1, top = one << 150;
    return {0,
            1,
            2,
            one << 64,
            (one << 127) + 5,
            (one << 128) - 1,
            one << 128,
            (one << 129) + 3,
            3 * (one << 128),
            top - 1,
            top - 2,
            top - (one << 128),
            top - (one << 129) + 1};
}

TFix150 Signed(const mpz_class& magnitude, bool negative)
{
    return fixtest::FromMpz(negative ? mpz_class(-magnitude) : magnitude);
}

// Pairs A, B with |A| * |B| congruent to each residue modulo 2^150: B with an odd magnitude,
// which has an inverse, and A = residue / |B| modulo 2^150 plus an integer part below 4.
std::vector<std::pair<TFix150, TFix150>> PairsNextToTheCut()
{
    TFixRandom random(0x7A1F0007);
    const mpz_class modulus = mpz_class(1) << 150;
    std::vector<std::pair<TFix150, TFix150>> pairs;
    for (int k = 0; k < 300; ++k) {
        TFix150 B = random.Value(0, 2);
        B.L5 |= 1;
        const mpz_class b = fixtest::ToMpz(B);
        mpz_class inverse;
        mpz_invert(inverse.get_mpz_t(), b.get_mpz_t(), modulus.get_mpz_t());
        for (const mpz_class& residue : ResiduesNextToTheCut()) {
            mpz_class a = residue * inverse;
            mpz_fdiv_r_2exp(a.get_mpz_t(), a.get_mpz_t(), 150);
            a += mpz_class(random.IntIn(0, 3)) << 150;
            pairs.emplace_back(Signed(a, random.Coin()), Signed(b, random.Coin()));
        }
    }
    return pairs;
}

// Magnitudes whose square is congruent to r modulo 2^150, for r = 1 modulo 8: the 2-adic
// square root, one bit at a time, plus an integer part below 4.
TFix150 SquareRootOf(const mpz_class& r, TFixRandom& random)
{
    mpz_class x = 1;
    for (int i = 3; i < 150; ++i) {
        const mpz_class t = x * x - r;
        if (mpz_tstbit(t.get_mpz_t(), i))
            x += mpz_class(1) << (i - 1);
    }
    mpz_fdiv_r_2exp(x.get_mpz_t(), x.get_mpz_t(), 150);
    x += mpz_class(random.IntIn(0, 3)) << 150;
    return Signed(x, random.Coin());
}

std::vector<TFix150> SquareRootsNextToTheCut()
{
    TFixRandom random(0x7A1F0008);
    const mpz_class top = mpz_class(1) << 150;
    std::vector<TFix150> values;
    for (int k = 0; k < 400; ++k) {
        // Residues 1 modulo 8 just above and just below a multiple of 2^150.
        const mpz_class small = 1 + 8 * mpz_class(random.IntIn(0, 1 << 20));
        for (const mpz_class& r : {small, mpz_class(top - 7 - 8 * mpz_class(random.IntIn(0, 3)))})
            values.push_back(SquareRootOf(r, random));
    }
    return values;
}

TEST_F(FixMulTwinTest, ProductsNextToTheCut)
{
    int near = 0, crossed = 0;
    for (const auto& [A, B] : PairsNextToTheCut()) {
        const TCutCase cut = CutCaseOf(A, B);
        near += cut.near;
        crossed += cut.crossed;
        CheckBothOrders(A, B);
    }
    EXPECT_EQ(failures_, 0);
    // The operands reach both cases of the left-out carry.
    EXPECT_GT(near, 100);
    EXPECT_GT(crossed, 100);
}

TEST_F(FixSquareTwinTest, StepProductsNextToTheCut)
{
    for (const auto& [A, B] : PairsNextToTheCut()) {
        CheckStep(A, B);
        CheckStep(B, A);
    }
    EXPECT_EQ(failures_, 0);
}

TEST_F(FixSquareTwinTest, SquaresNextToTheCut)
{
    int near = 0, crossed = 0;
    for (const TFix150& A : SquareRootsNextToTheCut()) {
        const TCutCase cut = CutCaseOf(A, A);
        near += cut.near;
        crossed += cut.crossed;
        CheckSquare(A);
        CheckStep(A, A);
        CheckStep(A, TFix150{});
        CheckStep(TFix150{}, A);
    }
    EXPECT_EQ(failures_, 0);
    EXPECT_GT(near, 100);
    EXPECT_GT(crossed, 100);
}

}  // namespace
