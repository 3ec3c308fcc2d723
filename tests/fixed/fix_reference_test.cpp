// The TFix150 operations against exact integer arithmetic on GMP, on random operands and on
// products placed just below and just above 2^30 and 2^31. Each value is its 182-bit
// integer N = value * 2^150; a product is truncated toward zero from N_A * N_B / 2^150.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "fixed/fix150.h"
#include "tests/reference/raised_error.h"
#include "tests/reference/fix_test_support.h"

namespace {

using fixtest::AssignMpz;
using fixtest::FromMpz;
using fixtest::TFixRandom;
using fixtest::ToMpz;

constexpr int kMaxReports = 10;

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

bool IsNormal(const TFix150& x)
{
    for (int32_t limb : {x.L1, x.L2, x.L3, x.L4, x.L5})
        if (limb < 0 || limb > fixtest::kMask)
            return false;
    return true;
}

// Compares FixMul(A, B) with the exact product. The product raises exactly when an operand's
// L0 is -2^31 (its negation fails) or the product's magnitude is 2^31 or more.
class MulReference {
public:
    // Returns false (and reports) on a mismatch.
    bool Check(const TFix150& A, const TFix150& B)
    {
        AssignMpz(a_, A);
        AssignMpz(b_, B);
        product_ = a_ * b_;
        mpz_abs(magnitude_.get_mpz_t(), product_.get_mpz_t());
        const bool raises = A.L0 == INT32_MIN || B.L0 == INT32_MIN ||
            mpz_sizeinbase(magnitude_.get_mpz_t(), 2) > 31 + 300;
        TFix150 result = A;
        const bool raised = reference::Raises<EIntOverflow>([&] { FixMul(result, B); });
        if (raised != raises)
            return Report(A, B, raises ? "expected EIntOverflow" : "unexpected EIntOverflow");
        if (raises)
            return true;
        mpz_tdiv_q_2exp(expected_.get_mpz_t(), product_.get_mpz_t(), 150);
        const TFix150 expected = FromMpz(expected_);
        if (result != expected)
            return Report(A, B,
                          "got " + testing::PrintToString(result) + ", expected " +
                              testing::PrintToString(expected));
        return true;
    }

    // FixMul(A, B) and FixMul(B, A) agree, raises included.
    bool CheckCommutes(const TFix150& A, const TFix150& B)
    {
        TFix150 ab = A, ba = B;
        const bool abRaised = reference::Raises<EIntOverflow>([&] { FixMul(ab, B); });
        const bool baRaised = reference::Raises<EIntOverflow>([&] { FixMul(ba, A); });
        if (abRaised != baRaised || (!abRaised && ab != ba))
            return Report(A, B, "A*B and B*A differ");
        return true;
    }

    int Failures() const { return failures_; }

    // The magnitude of the last product checked, in units of 2^-300.
    const mpz_class& Magnitude() const { return magnitude_; }

private:
    bool Report(const TFix150& A, const TFix150& B, const std::string& what)
    {
        if (++failures_ <= kMaxReports)
            ADD_FAILURE() << "A = " << testing::PrintToString(A)
                          << "\nB = " << testing::PrintToString(B) << "\n"
                          << what;
        return false;
    }

    mpz_class a_, b_, product_, magnitude_, expected_;
    int failures_ = 0;
};

TEST(FixMulReference, MillionSmallPairs)
{
    TFixRandom random(0x5EED0001);
    MulReference reference;
    for (int k = 0; k < 1000000 && reference.Failures() < kMaxReports; ++k) {
        const TFix150 A = random.Value(-8, 7);
        const TFix150 B = random.Value(-8, 7);
        reference.Check(A, B);
        if (k % 8 == 0)
            reference.CheckCommutes(A, B);
    }
    EXPECT_EQ(reference.Failures(), 0);
}

TEST(FixMulReference, PairsAcrossTheWholeRange)
{
    TFixRandom random(0x5EED0002);
    MulReference reference;
    for (int k = 0; k < 100000 && reference.Failures() < kMaxReports; ++k) {
        // Integer parts up to 2^16 put many products between 2^30 and 2^32; the rest of the
        // range reaches the row-11 overflow at 2^61 and the operands with L0 = -2^31.
        const TFix150 A = k % 2 ? random.Value(-65536, 65536) : random.AnyValue();
        const TFix150 B = k % 3 ? random.Value(-65536, 65536) : random.AnyValue();
        reference.Check(A, B);
        reference.CheckCommutes(A, B);
    }
    EXPECT_EQ(reference.Failures(), 0);
}

// Products placed around 2^30 and 2^31: B is floor(2^e / A) in units of 2^-150, shifted by up
// to two units each way, with all four sign combinations.
class FixMulNearPowerTest : public testing::TestWithParam<int> {};

TEST_P(FixMulNearPowerTest, MatchesTheExactProductOnBothSides)
{
    const int power = GetParam();
    TFixRandom random(0x5EED0100 + power);
    MulReference reference;
    mpz_class target, na, nb;
    mpz_ui_pow_ui(target.get_mpz_t(), 2, power + 300);
    int below = 0, above = 0;
    for (int k = 0; k < 10000 && reference.Failures() < kMaxReports; ++k) {
        TFix150 A = random.Value(1, 65535);
        if (k % 4 == 0)
            A.L0 = random.IntIn(1, 64);
        AssignMpz(na, A);
        mpz_fdiv_q(nb.get_mpz_t(), target.get_mpz_t(), na.get_mpz_t());
        for (int delta = -2; delta <= 2; ++delta) {
            mpz_class n = nb + delta;
            if (mpz_sizeinbase(n.get_mpz_t(), 2) > 180)  // B would pass 2^30
                continue;
            for (int signs = 0; signs < 4; ++signs) {
                const TFix150 a = (signs & 1) ? FromMpz(-na) : A;
                const TFix150 b = (signs & 2) ? FromMpz(-n) : FromMpz(n);
                reference.Check(a, b);
                const int side = cmp(reference.Magnitude(), target);
                below += side < 0;
                above += side > 0;
            }
        }
    }
    EXPECT_EQ(reference.Failures(), 0);
    EXPECT_GT(below, 10000);
    EXPECT_GT(above, 10000);
}

TEST_P(FixMulNearPowerTest, ExactPowerProducts)
{
    const int power = GetParam();
    MulReference reference;
    // 2^i * 2^(power-i) for every split with both factors in range, in all four signs.
    for (int i = power - 30; i <= 30; ++i) {
        for (int signs = 0; signs < 4; ++signs) {
            mpz_class na, nb;
            mpz_ui_pow_ui(na.get_mpz_t(), 2, i + 150);
            mpz_ui_pow_ui(nb.get_mpz_t(), 2, power - i + 150);
            if (signs & 1)
                na = -na;
            if (signs & 2)
                nb = -nb;
            SCOPED_TRACE(testing::Message()
                         << "2^" << i << " * 2^" << power - i << " signs " << signs);
            reference.Check(FromMpz(na), FromMpz(nb));
        }
    }
    EXPECT_EQ(reference.Failures(), 0);
}

INSTANTIATE_TEST_SUITE_P(Powers, FixMulNearPowerTest, testing::Values(30, 31),
                         [](const auto& info) { return "TwoTo" + std::to_string(info.param); });

// ---------------------------------------------------------------- add, sub, neg, double

enum class Op { Add, Sub, Neg, Double };

class LinearReference {
public:
    bool Check(Op op, const TFix150& A, const TFix150& B)
    {
        AssignMpz(a_, A);
        AssignMpz(b_, B);
        mpz_fdiv_r_2exp(fracA_.get_mpz_t(), a_.get_mpz_t(), 150);
        mpz_fdiv_r_2exp(fracB_.get_mpz_t(), b_.get_mpz_t(), 150);
        // The integer limbs are combined first and the carry or borrow added after, each step
        // checked on its own.
        bool raises = false;
        switch (op) {
        case Op::Add: {
            const int64_t s = int64_t{A.L0} + B.L0;
            const int carry = mpz_sizeinbase(mpz_class(fracA_ + fracB_).get_mpz_t(), 2) > 150;
            raises = !FitsInt32(s) || !FitsInt32(s + carry);
            expected_ = a_ + b_;
            break;
        }
        case Op::Sub: {
            const int64_t s = int64_t{A.L0} - B.L0;
            const int borrow = fracA_ < fracB_;
            raises = !FitsInt32(s) || !FitsInt32(s - borrow);
            expected_ = a_ - b_;
            break;
        }
        case Op::Neg:
            raises = A.L0 == INT32_MIN;
            expected_ = -a_;
            break;
        case Op::Double:
            raises = A.L0 < -(1 << 30) || A.L0 >= (1 << 30);
            expected_ = 2 * a_;
            break;
        }
        TFix150 result = A;
        const bool raised = reference::Raises<EIntOverflow>([&] {
            switch (op) {
            case Op::Add: FixAdd(result, B); break;
            case Op::Sub: FixSub(result, B); break;
            case Op::Neg: FixNeg(result); break;
            case Op::Double: FixDouble(result); break;
            }
        });
        if (raised != raises)
            return Report(A, B, raises ? "expected EIntOverflow" : "unexpected EIntOverflow");
        if (raises)
            return true;
        if (!IsNormal(result) || ToMpz(result) != expected_)
            return Report(A, B, "got " + testing::PrintToString(result));
        return true;
    }

    int Failures() const { return failures_; }

private:
    bool Report(const TFix150& A, const TFix150& B, const std::string& what)
    {
        if (++failures_ <= kMaxReports)
            ADD_FAILURE() << "A = " << testing::PrintToString(A)
                          << "\nB = " << testing::PrintToString(B) << "\n"
                          << what;
        return false;
    }

    mpz_class a_, b_, fracA_, fracB_, expected_;
    int failures_ = 0;
};

struct LinearOpCase {
    const char* name;
    Op op;

    friend void PrintTo(const LinearOpCase& c, std::ostream* os) { *os << c.name; }
};

class FixLinearReferenceTest : public testing::TestWithParam<LinearOpCase> {};

TEST_P(FixLinearReferenceTest, MatchesExactArithmeticAndTheTwoStepRule)
{
    TFixRandom random(0x5EED0200 + static_cast<int>(GetParam().op));
    LinearReference reference;
    for (int k = 0; k < 200000 && reference.Failures() < kMaxReports; ++k) {
        TFix150 A, B;
        switch (k % 4) {
        case 0:  // small values, every carry pattern
            A = random.Value(-8, 7);
            B = random.Value(-8, 7);
            break;
        case 1:  // the whole range and its edges
            A = random.AnyValue();
            B = random.AnyValue();
            break;
        case 2: {  // integer limbs that combine to within one of an end of the range
            A = random.AnyValue();
            B = random.Value(-2, 1);
            const int64_t edge = random.Coin() ? INT32_MAX : INT32_MIN;
            const int64_t l0 =
                (GetParam().op == Op::Sub ? A.L0 - edge : edge - A.L0) + random.IntIn(-1, 1);
            if (FitsInt32(l0))
                B.L0 = static_cast<int32_t>(l0);
            break;
        }
        default:  // one unit in the last place against all-ones limbs
            A = random.Value(-8, 7);
            B = TFix150{random.IntIn(-1, 0), 0, 0, 0, 0, 1};
            if (B.L0 == -1)
                B = TFix150{-1,
                            fixtest::kMask,
                            fixtest::kMask,
                            fixtest::kMask,
                            fixtest::kMask,
                            fixtest::kMask};
            break;
        }
        reference.Check(GetParam().op, A, B);
    }
    EXPECT_EQ(reference.Failures(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ops, FixLinearReferenceTest,
                         testing::Values(LinearOpCase{"Add", Op::Add}, LinearOpCase{"Sub", Op::Sub},
                                         LinearOpCase{"Neg", Op::Neg},
                                         LinearOpCase{"Double", Op::Double}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- conversion

TEST(FixFromExtendedReference, RandomValuesTruncateTowardZero)
{
    TFixRandom random(0x5EED0300);
    int failures = 0;
    mpz_class expected, scaled;
    for (int k = 0; k < 200000 && failures < kMaxReports; ++k) {
        // A 64-bit significand with its top bit set, scaled to 2^-200 .. 2^31.
        const uint64_t m = random.Engine()() | (uint64_t{1} << 63);
        const int e = random.IntIn(-263, -33);
        const long double x = std::ldexp(static_cast<long double>(m), e) * (random.Coin() ? -1 : 1);
        // |x| * 2^150 = m * 2^(e + 150), floored, then the sign.
        mpz_set_ui(scaled.get_mpz_t(), m >> 32);
        mpz_mul_2exp(scaled.get_mpz_t(), scaled.get_mpz_t(), 32);
        mpz_add_ui(scaled.get_mpz_t(), scaled.get_mpz_t(), m & 0xFFFFFFFFu);
        if (e + 150 >= 0)
            mpz_mul_2exp(expected.get_mpz_t(), scaled.get_mpz_t(), e + 150);
        else
            mpz_fdiv_q_2exp(expected.get_mpz_t(), scaled.get_mpz_t(), -(e + 150));
        if (x < 0)
            expected = -expected;
        TFix150 result;
        FixFromExtended(x, result);
        if (!IsNormal(result) || ToMpz(result) != expected) {
            ++failures;
            ADD_FAILURE() << "x = " << static_cast<double>(x) << " (m = " << m << ", e = " << e
                          << ") gave " << testing::PrintToString(result);
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
