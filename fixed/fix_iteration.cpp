#include "fixed/fix_iteration.h"

void FixPoint(Extended Hi, Extended Lo, TFix150& result)
{
    FixFromExtended(Hi, result);
    TFix150 low;
    FixFromExtended(Lo, low);
    FixAdd(result, low);
}

namespace {

// Repeat detection: the state after an iteration is (zx, zy, sx, sy), and each iteration is a
// fixed function of that state and c, errors included. sx and sy are themselves FixMul squares
// of zx and zy (and 0 = 0^2 at the start), so (zx, zy) alone fixes the state. When the state
// after iteration n equals the one after an earlier iteration m (or the start), iterations
// n+1, n+2, ... repeat m+1 .. n, all of which passed the escape test without raising: the
// point can never escape or raise, and the limit would end it with NotEscaped. Stopping there
// changes no result. States are saved after iterations 1, 2, 4, 8, ... (Brent), so a cycle is
// found within a few times the length of its lead-in plus its period.
struct TRepeatWatch {
    TFix150 savedX{}, savedY{};  // the state at the start, before iteration 1
    uint64_t nextSave = 1;

    // True when (zx, zy) after iteration n repeats the saved state.
    bool Repeats(const TFix150& zx, const TFix150& zy, int32_t n)
    {
        // The lowest limb almost always differs, so one compare settles most iterations.
        if (zx.L5 == savedX.L5 && zx == savedX && zy == savedY) [[unlikely]]
            return true;
        if (static_cast<uint64_t>(n) == nextSave) [[unlikely]] {
            savedX = zx;
            savedY = zy;
            nextSave *= 2;
        }
        return false;
    }
};

template <TOrbitCheck Check>
int32_t Iterate(const TFix150& cx, const TFix150& cy, int32_t Lim, int32_t* repeatFoundAt)
{
    if (repeatFoundAt != nullptr)
        *repeatFoundAt = 0;
    if (Lim <= 0)
        return NotEscaped;
    TFix150 zx{}, zy{}, sx{}, sy{};
    [[maybe_unused]] TRepeatWatch watch;
    // n never passes Lim, so counting cannot overflow even for Lim = 2^31-1.
    for (int32_t n = 1;; ++n) {
        // zy from the previous zx and zy, zx from the squares kept from the previous round.
        FixMul(zy, zx);
        FixDouble(zy);
        FixSub(zy, cy);
        zx = sx;
        FixSub(zx, sy);
        FixSub(zx, cx);
        sx = zx;
        FixMul(sx, zx);
        sy = zy;
        FixMul(sy, zy);
        // 4 - sx - sy is exact, so |z|^2 = 4 exactly does not escape.
        TFix150 t{4, 0, 0, 0, 0, 0};
        FixSub(t, sx);
        FixSub(t, sy);
        if (t.L0 < 0)
            return n;
        if constexpr (Check == TOrbitCheck::StopOnRepeat) {
            if (watch.Repeats(zx, zy, n)) {
                if (repeatFoundAt != nullptr)
                    *repeatFoundAt = n;
                return NotEscaped;
            }
        }
        if (n == Lim)
            return NotEscaped;
    }
}

}  // namespace

int32_t FixIterateFrom(const TFix150& cx, const TFix150& cy, int32_t Lim, TOrbitCheck check,
                       int32_t* repeatFoundAt)
{
    if (check == TOrbitCheck::Plain)
        return Iterate<TOrbitCheck::Plain>(cx, cy, Lim, repeatFoundAt);
    return Iterate<TOrbitCheck::StopOnRepeat>(cx, cy, Lim, repeatFoundAt);
}

int32_t FixIterate(Extended XHi, Extended XLo, Extended YHi, Extended YLo, int32_t Lim)
{
    // Both conversions of x, and their sum, come before those of y.
    TFix150 cx, cy;
    FixPoint(XHi, XLo, cx);
    FixPoint(YHi, YLo, cy);
    return FixIterateFrom(cx, cy, Lim);
}
