// The iteration in every kernel against the iteration written on the row-by-row product
// (ReferenceFixMul, in the order of the original loop): the same count or the same
// EIntOverflow for every point, over a picture's grid, near the edges of the fast range and
// where the arithmetic fails. Also the run-time choice of the kernel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixed/fix_iteration.h"
#include "fixed/fix_mul.h"
#include "tests/fixed/fix_kernel_param.h"
#include "tests/reference/fix_mul_reference.h"
#include "tests/reference/fix_test_support.h"

namespace {

using fixtest::TFixRandom;

// Count, or -1 for EIntOverflow.
constexpr int32_t kRaised = -1;

// The loop as first written: three separate FixMul calls per iteration, on the row-by-row loop.
int32_t RowByRowIterate(const TFix150& cx, const TFix150& cy, int32_t Lim)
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

int32_t Iterate(TFixKernel kernel, const TFix150& cx, const TFix150& cy, int32_t Lim,
                TOrbitCheck check)
{
    try {
        return FixIterateFromIn(kernel, cx, cy, Lim, check);
    } catch (const EIntOverflow&) {
        return kRaised;
    }
}

class FixIterationKernelsTest : public fixtest::KernelTest {
protected:
    // Both orbit checks against the row-by-row loop; reports the first few differences.
    void Check(const TFix150& cx, const TFix150& cy, int32_t Lim)
    {
        const int32_t want = RowByRowIterate(cx, cy, Lim);
        raised_ += want == kRaised;
        for (TOrbitCheck check : {TOrbitCheck::Plain, TOrbitCheck::StopOnRepeat}) {
            const int32_t got = Iterate(GetParam(), cx, cy, Lim, check);
            if (got != want && ++failures_ <= 10)
                ADD_FAILURE() << "cx = " << testing::PrintToString(cx)
                              << "\ncy = " << testing::PrintToString(cy) << ", Lim " << Lim
                              << (check == TOrbitCheck::Plain ? ", plain" : ", stop on repeat")
                              << ": got " << got << ", the row-by-row loop gives " << want
                              << " (-1: EIntOverflow)";
        }
    }

    int failures_ = 0;
    int raised_ = 0;
};

// Every 20th pixel of the default view (corner (-0.5, -1.2), 0.006 apart) and of the view
// on the needle at 1.9408, each point from its high and low parts as the render pass sets it.
TEST_P(FixIterationKernelsTest, PictureGridsEqualTheRowByRowLoop)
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
// iteration must raise in the same iteration as the row-by-row loop, or return the same count.
TEST_P(FixIterationKernelsTest, LargeAndFailingPointsEqualTheRowByRowLoop)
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

INSTANTIATE_TEST_SUITE_P(Kernels, FixIterationKernelsTest, testing::ValuesIn(fixtest::AllKernels()),
                         fixtest::KernelParamName);

// The vector kernels give the plain kernel's count for every pixel of a picture: every 4th
// column and row of the default view at limit 500, both orbit checks.
TEST(FixIterationKernelsAgreeTest, DefaultPictureCountForCount)
{
    const std::vector<TFixKernel> kernels = fixtest::KernelsThisProcessorRuns();
    if (kernels.size() == 1)
        GTEST_SKIP() << "this processor runs only the plain kernel";
    const long double step = 0.006L;
    int differences = 0;
    for (int x = 0; x <= 400; x += 4) {
        for (int y = 0; y <= 400; y += 4) {
            TFix150 cx, cy;
            FixPoint(-0.5L, x * step, cx);
            FixPoint(-1.2L, y * step, cy);
            for (TOrbitCheck check : {TOrbitCheck::Plain, TOrbitCheck::StopOnRepeat}) {
                const int32_t plain = Iterate(TFixKernel::Plain, cx, cy, 500, check);
                for (TFixKernel kernel : kernels) {
                    const int32_t count = Iterate(kernel, cx, cy, 500, check);
                    if (count != plain && ++differences <= 10)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << "): plain " << plain << ", "
                                      << fixtest::KernelTestName(kernel) << " " << count;
                }
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

// The rule: ZEPHRANE_NO_AVX2 set to something other than "" or "0" gives the plain kernel;
// otherwise the kernel ZEPHRANE_FIX_KERNEL names when the processor runs it, and the best one
// (with a warning) when it does not or the name is unknown.
TEST(FixKernelChoiceTest, ChoiceFollowsTheProcessorAndTheEnvironment)
{
    struct TCase {
        TFixKernel best;
        const char* requested;
        const char* noAvx2;
        TFixKernel expected;
        bool warns;
    };
    using enum TFixKernel;
    const TCase cases[] = {
        {Avx512, nullptr, nullptr, Avx512, false}, {Avx512, nullptr, "1", Plain, false},
        {Avx512, nullptr, "0", Avx512, false},     {Avx2, nullptr, nullptr, Avx2, false},
        {Avx2, nullptr, "1", Plain, false},        {Avx2, nullptr, "0", Avx2, false},
        {Avx2, nullptr, "", Avx2, false},          {Avx2, nullptr, "yes", Plain, false},
        {Plain, nullptr, nullptr, Plain, false},   {Plain, nullptr, "0", Plain, false},
        {Plain, nullptr, "1", Plain, false},       {Avx512, "plain", nullptr, Plain, false},
        {Avx512, "avx2", nullptr, Avx2, false},    {Avx512, "avx512", nullptr, Avx512, false},
        {Avx2, "avx512", nullptr, Avx2, true},     {Plain, "avx2", nullptr, Plain, true},
        {Avx2, "AVX2", nullptr, Avx2, true},       {Avx2, "sse", nullptr, Avx2, true},
        {Avx2, "", nullptr, Avx2, false},          {Avx2, "avx2", "1", Plain, false},
        {Avx512, "avx512", "1", Plain, false},     {Avx2, "sse", "1", Plain, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "processor's best kernel " << FixKernelName(c.best)
                     << ", ZEPHRANE_FIX_KERNEL " << (c.requested ? c.requested : "unset")
                     << ", ZEPHRANE_NO_AVX2 " << (c.noAvx2 ? c.noAvx2 : "unset"));
        const TFixKernelChoice choice = ChooseFixKernel(c.best, c.requested, c.noAvx2);
        EXPECT_EQ(choice.kernel, c.expected);
        EXPECT_EQ(!choice.warning.empty(), c.warns) << choice.warning;
        if (c.warns) {
            EXPECT_NE(choice.warning.find(c.requested), std::string::npos) << choice.warning;
            EXPECT_NE(choice.warning.find(FixKernelName(c.best)), std::string::npos)
                << choice.warning;
        }
    }
}

// AVX-512 here implies AVX2, and the best kernel is one the processor runs.
TEST(FixKernelChoiceTest, ProcessorKernelsNest)
{
    EXPECT_TRUE(ProcessorRuns(TFixKernel::Plain));
    if (ProcessorRuns(TFixKernel::Avx512)) {
        EXPECT_TRUE(ProcessorRuns(TFixKernel::Avx2));
    }
    EXPECT_TRUE(ProcessorRuns(ProcessorKernel()));
    if (ProcessorRuns(TFixKernel::Avx2)) {
        EXPECT_NE(ProcessorKernel(), TFixKernel::Plain);
    }
}

// The kernel in use honours this process's environment; ctest runs this case once with
// ZEPHRANE_NO_AVX2=1 as well.
TEST(FixKernelChoiceTest, KernelInUseHonoursTheEnvironment)
{
    const TFixKernelChoice choice = ChooseFixKernel(
        ProcessorKernel(), std::getenv("ZEPHRANE_FIX_KERNEL"), std::getenv("ZEPHRANE_NO_AVX2"));
    EXPECT_EQ(FixKernel(), choice.kernel);
    const char* noAvx2 = std::getenv("ZEPHRANE_NO_AVX2");
    if (noAvx2 != nullptr && std::string(noAvx2) == "1")
        EXPECT_EQ(FixKernel(), TFixKernel::Plain);
}

}  // namespace
