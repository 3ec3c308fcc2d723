#include "fixed/fix_mul.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "fixed/fix_mul_avx2.h"
#include "fixed/fix_mul_columns.h"
#include "platform/runtime/checked.h"

using namespace fix150_detail;

TMulForm ChooseMulForm(bool processorHasAvx2, const char* noAvx2)
{
    const bool refused = noAvx2 != nullptr && *noAvx2 != '\0' && std::strcmp(noAvx2, "0") != 0;
    return processorHasAvx2 && !refused ? TMulForm::Avx2 : TMulForm::Plain;
}

bool ProcessorHasAvx2()
{
    // Asked once: any thread may call this, and the processor does not change.
    static const bool hasAvx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return hasAvx2;
}

TMulForm FixMulForm()
{
    // A function-local static: initialised once, thread-safe, read-only afterwards.
    static const TMulForm form = ChooseMulForm(ProcessorHasAvx2(), std::getenv("ZEPHRANE_NO_AVX2"));
    return form;
}

namespace {

[[gnu::target("avx2")]] bool MulAvx2Entry(TFix150& A, TFix150 B) { return MulAvx2(A, B); }

[[gnu::target("avx2")]] bool SquareAvx2Entry(TFix150& A) { return SquareAvx2(A); }

[[gnu::target("avx2")]] unsigned StepProductsAvx2Entry(const TFix150& zx, const TFix150& zy,
                                                       TStepProducts& p)
{
    return StepProductsAvx2(zx, zy, p);
}

}  // namespace

void FixMulIn(TMulForm form, TFix150& A, TFix150 B)
{
    assert(form == TMulForm::Plain || ProcessorHasAvx2());
    const bool fits = form == TMulForm::Avx2 ? MulAvx2Entry(A, B) : MulColumns(A, B);
    if (!fits)
        RaiseIntOverflow();
}

void FixSquareIn(TMulForm form, TFix150& A)
{
    assert(form == TMulForm::Plain || ProcessorHasAvx2());
    const bool fits = form == TMulForm::Avx2 ? SquareAvx2Entry(A) : SquareColumns(A);
    if (!fits)
        RaiseIntOverflow();
}

TFixStepProducts FixStepProductsIn(TMulForm form, const TFix150& zx, const TFix150& zy)
{
    assert(form == TMulForm::Plain || ProcessorHasAvx2());
    TStepProducts p;
    const unsigned raised =
        form == TMulForm::Avx2 ? StepProductsAvx2Entry(zx, zy, p) : StepProductsColumns(zx, zy, p);
    return {p.sx, p.sy, p.cross, (raised & kSquareRaised) != 0, (raised & kCrossRaised) != 0};
}

void FixMul(TFix150& A, TFix150 B) { FixMulIn(FixMulForm(), A, B); }
