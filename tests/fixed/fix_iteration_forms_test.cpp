// The iteration in both forms of the multiplication against the iteration written on the row
// form (ReferenceFixMul, in the order of the original loop): the same count or the same
// EIntOverflow for every point, over a picture's grid, near the edges of the fast range and
// where the arithmetic fails. Also the run-time choice of the form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixed/fix_iteration.h"
#include "fixed/fix_mul.h"
#include "tests/reference/fix_mul_reference.h"
#include "tests/reference/fix_test_support.h"

namespace {

using fixtest::TFixRandom;

// Count, or -1 for EIntOverflow.
constexpr int32_t kRaised = -1;

// The loop as first written: three separate FixMul calls per iteration, on the row form.
int32_t RowFormIterate(const TFix150& cx, const TFix150& cy, int32_t Lim)
{
    try {
        TFix150 zx{}, zy{}, sx{}, sy{};
        for (int32_t n = 1; n <= Lim; ++n) {
            fixtest::ReferenceFixMul(zy, zx);
            FixDouble(zy);
            FixSub(zy, cy);
            zx = sx;
            FixSub(zx, sy);
            FixSub(zx, cx);
            sx = zx;
            fixtest::ReferenceFixMul(sx, zx);
            sy = zy;
            fixtest::ReferenceFixMul(sy, zy);
            TFix150 t{4, 0, 0, 0, 0, 0};
            FixSub(t, sx);
            FixSub(t, sy);
            if (t.L0 < 0)
                return n;
        }
        return NotEscaped;
    } catch (const EIntOverflow&) {
        return kRaised;
    }
}

int32_t Iterate(TMulForm form, const TFix150& cx, const TFix150& cy, int32_t Lim, TOrbitCheck check)
{
    try {
        return FixIterateFromIn(form, cx, cy, Lim, check);
    } catch (const EIntOverflow&) {
        return kRaised;
    }
}

using fixtest::FormsThisProcessorRuns;

std::string FormName(const testing::TestParamInfo<TMulForm>& info)
{
    return fixtest::MulFormName(info.param);
}

class FixIterationFormsTest : public testing::TestWithParam<TMulForm> {
protected:
    // Both orbit checks against the row form; reports the first few differences.
    void Check(const TFix150& cx, const TFix150& cy, int32_t Lim)
    {
        const int32_t want = RowFormIterate(cx, cy, Lim);
        raised_ += want == kRaised;
        for (TOrbitCheck check : {TOrbitCheck::Plain, TOrbitCheck::StopOnRepeat}) {
            const int32_t got = Iterate(GetParam(), cx, cy, Lim, check);
            if (got != want && ++failures_ <= 10)
                ADD_FAILURE() << "cx = " << testing::PrintToString(cx)
                              << "\ncy = " << testing::PrintToString(cy) << ", Lim " << Lim
                              << (check == TOrbitCheck::Plain ? ", plain" : ", stop on repeat")
                              << ": got " << got << ", the row form gives " << want
                              << " (-1: EIntOverflow)";
        }
    }

    int failures_ = 0;
    int raised_ = 0;
};

// Every 20th pixel of the default view (corner (-0.5, -1.2), 0.006 apart) and of the view
// on the needle at 1.9408, each point from its high and low parts as the render pass sets it.
TEST_P(FixIterationFormsTest, PictureGridsEqualTheRowForm)
{
    struct TView {
        long double x, y, step;
    };
    for (const TView view : {TView{-0.5L, -1.2L, 0.006L}, TView{1.9398L, -0.001L, 0.000005L}}) {
        for (int x = 0; x <= 400; x += 20) {
            for (int y = 0; y <= 400; y += 20) {
                TFix150 cx, cy;
                FixPoint(view.x, x * view.step, cx);
                FixPoint(view.y, y * view.step, cy);
                Check(cx, cy, 300);
            }
        }
    }
    EXPECT_EQ(failures_, 0);
}

// Points whose orbits leave the fast range (|z| from 2^29) or whose squares or sums fail: the
// iteration must raise in the same iteration as the row form, or return the same count.
TEST_P(FixIterationFormsTest, LargeAndFailingPointsEqualTheRowForm)
{
    TFixRandom random(0x7A1F0006);
    for (int k = 0; k < 6000 && failures_ < 10; ++k) {
        switch (k % 6) {
        case 0: Check(random.Value(-3, 2), random.Value(-3, 2), 40); break;
        case 1: Check(random.Value(-50000, 50000), random.Value(-3, 2), 6); break;
        case 2: Check(random.Value(-3, 2), random.Value(-50000, 50000), 6); break;
        case 3:
            Check(random.Value(-(1 << 29) - 2, (1 << 29) + 1), random.Value(-(1 << 29) - 2, 3), 4);
            break;
        case 4: Check(random.AnyValue(), random.Value(-3, 2), 4); break;
        default: Check(random.AnyValue(), random.AnyValue(), 4); break;
        }
    }
    // The escape test at the edge of the fast squares: |c| just around 2^14.5, whose square
    // is about 2^29, and c on the circle of radius 2, where |z|^2 = 4 exactly does not escape.
    for (int32_t l0 : {23169, 23170, 23171, -23170, -23171, -23172, 2, -2, 1, -1}) {
        for (const TFix150& fraction : {TFix150{0, 0, 0, 0, 0, 0}, TFix150{0, 1 << 29, 0, 0, 0, 0},
                                        TFix150{0, 0, 0, 0, 0, 1}}) {
            TFix150 c = fraction;
            c.L0 = l0;
            Check(c, TFix150{}, 10);
            Check(TFix150{}, c, 10);
        }
    }
    EXPECT_EQ(failures_, 0);
    EXPECT_GT(raised_, 100);
}

INSTANTIATE_TEST_SUITE_P(Forms, FixIterationFormsTest, testing::ValuesIn(FormsThisProcessorRuns()),
                         FormName);

// The vector forms give the plain form's count for every pixel of a picture: every 4th column
// and row of the default view at limit 500, both orbit checks.
TEST(FixIterationFormsAgreeTest, DefaultPictureCountForCount)
{
    const std::vector<TMulForm> forms = FormsThisProcessorRuns();
    if (forms.size() == 1)
        GTEST_SKIP() << "this processor runs only the plain form";
    const long double step = 0.006L;
    int differences = 0;
    for (int x = 0; x <= 400; x += 4) {
        for (int y = 0; y <= 400; y += 4) {
            TFix150 cx, cy;
            FixPoint(-0.5L, x * step, cx);
            FixPoint(-1.2L, y * step, cy);
            for (TOrbitCheck check : {TOrbitCheck::Plain, TOrbitCheck::StopOnRepeat}) {
                const int32_t plain = Iterate(TMulForm::Plain, cx, cy, 500, check);
                for (TMulForm form : forms) {
                    const int32_t count = Iterate(form, cx, cy, 500, check);
                    if (count != plain && ++differences <= 10)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << "): plain " << plain << ", "
                                      << fixtest::MulFormName(form) << " " << count;
                }
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

// The rule: the best form the processor runs, unless ZEPHRANE_NO_AVX2 is set to something
// other than "" or "0".
TEST(FixMulFormTest, ChoiceFollowsTheProcessorAndTheEnvironment)
{
    struct TCase {
        TMulForm best;
        const char* noAvx2;
        TMulForm expected;
    };
    const TCase cases[] = {
        {TMulForm::Avx512, nullptr, TMulForm::Avx512}, {TMulForm::Avx512, "1", TMulForm::Plain},
        {TMulForm::Avx512, "0", TMulForm::Avx512},     {TMulForm::Avx2, nullptr, TMulForm::Avx2},
        {TMulForm::Avx2, "1", TMulForm::Plain},        {TMulForm::Avx2, "0", TMulForm::Avx2},
        {TMulForm::Avx2, "", TMulForm::Avx2},          {TMulForm::Avx2, "yes", TMulForm::Plain},
        {TMulForm::Plain, nullptr, TMulForm::Plain},   {TMulForm::Plain, "0", TMulForm::Plain},
        {TMulForm::Plain, "1", TMulForm::Plain},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "processor's best form " << fixtest::MulFormName(c.best)
                     << ", ZEPHRANE_NO_AVX2 " << (c.noAvx2 ? c.noAvx2 : "unset"));
        EXPECT_EQ(ChooseMulForm(c.best, c.noAvx2), c.expected);
    }
}

// AVX-512 here implies AVX2, and the best form is one the processor runs.
TEST(FixMulFormTest, ProcessorFormsNest)
{
    EXPECT_TRUE(ProcessorRuns(TMulForm::Plain));
    if (ProcessorRuns(TMulForm::Avx512)) {
        EXPECT_TRUE(ProcessorRuns(TMulForm::Avx2));
    }
    EXPECT_TRUE(ProcessorRuns(ProcessorMulForm()));
    if (ProcessorRuns(TMulForm::Avx2)) {
        EXPECT_NE(ProcessorMulForm(), TMulForm::Plain);
    }
}

// The form in use honours this process's environment; ctest runs this case once with
// ZEPHRANE_NO_AVX2=1 as well.
TEST(FixMulFormTest, FormInUseHonoursTheEnvironment)
{
    const char* noAvx2 = std::getenv("ZEPHRANE_NO_AVX2");
    const bool refused = noAvx2 != nullptr && std::string(noAvx2) == "1";
    if (refused)
        EXPECT_EQ(FixMulForm(), TMulForm::Plain);
    else
        EXPECT_EQ(FixMulForm(), ProcessorMulForm());
}

}  // namespace
