#include "fixed/fix_iteration.h"

#include "fixed/fix_kernels.h"
#include "fixed/fix_orbit.h"
#include "platform/runtime/checked.h"
#include "platform/runtime/errors.h"

void FixPoint(Extended Hi, Extended Lo, TFix150& result)
{
    FixFromExtended(Hi, result);
    TFix150 low;
    FixFromExtended(Lo, low);
    FixAdd(result, low);
}

namespace fix150_detail {

int32_t TestedIterate(const TFix150& cx, const TFix150& cy, int32_t Lim)
{
    TFix150 zx{}, zy{}, sx{}, sy{};
    for (int32_t n = 1; n <= Lim; ++n) {
        FixMul(zy, zx);
        FixDouble(zy);
        FixSub(zy, cy);
        zx = sx;
        FixSub(zx, sy);
        FixSub(zx, cx);
        sx = zx;
        FixSquare(sx);
        sy = zy;
        FixSquare(sy);
        // 4 - sx - sy is exact, so |z|^2 = 4 exactly does not escape.
        TFix150 t{4, 0, 0, 0, 0, 0};
        FixSub(t, sx);
        FixSub(t, sy);
        if (t.L0 < 0)
            return n;
    }
    return NotEscaped;
}

void IterateTested(TFixOrbit& orbit, int32_t Lim)
{
    orbit.repeatFoundAt = 0;
    try {
        orbit.count = TestedIterate(orbit.cx, orbit.cy, Lim);
        orbit.raised = false;
    } catch (const EIntOverflow&) {
        orbit.count = 0;
        orbit.raised = true;
    }
}

namespace {

bool RunsEverywhere() { return true; }

const TWordKernel kBaselineKernel = {"baseline", &RunsEverywhere, &x86_64::IterateOrbit,
                                     &x86_64::IterateOrbitPair};

const TWordKernel* const kWordKernels[] = {&kBmi2Kernel, &kBaselineKernel};

const TWordKernel& FirstThatRuns()
{
    for (const TWordKernel* kernel : kWordKernels) {
        if (kernel->runsHere())
            return *kernel;
    }
    return kBaselineKernel;
}

}  // namespace

std::span<const TWordKernel* const> WordKernels() { return kWordKernels; }

const TWordKernel& ChosenWordKernel()
{
    static const TWordKernel& chosen = FirstThatRuns();
    return chosen;
}

}  // namespace fix150_detail

int32_t FixIterateFrom(const TFix150& cx, const TFix150& cy, int32_t Lim, TOrbitCheck check,
                       int32_t* repeatFoundAt)
{
    TFixOrbit orbit{cx, cy};
    fix150_detail::ChosenWordKernel().iterate(orbit, Lim, check);
    if (repeatFoundAt != nullptr)
        *repeatFoundAt = orbit.repeatFoundAt;
    if (orbit.raised)
        RaiseIntOverflow();
    return orbit.count;
}

void FixIteratePair(TFixOrbit& a, TFixOrbit& b, int32_t Lim, TOrbitCheck check)
{
    fix150_detail::ChosenWordKernel().iteratePair(a, b, Lim, check);
}

int32_t FixIterate(Extended XHi, Extended XLo, Extended YHi, Extended YLo, int32_t Lim)
{
    // Both conversions of x, and their sum, come before those of y.
    TFix150 cx, cy;
    FixPoint(XHi, XLo, cx);
    FixPoint(YHi, YLo, cy);
    return FixIterateFrom(cx, cy, Lim);
}
