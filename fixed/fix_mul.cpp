#include "fixed/fix_mul.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "fixed/fix_mul_columns.h"
#include "fixed/fix_vector_forms.h"
#include "platform/runtime/checked.h"

using namespace fix150_detail;

namespace {

struct TProcessor {
    bool avx2, avx512;
};

TProcessor Processor()
{
    // Asked once: any thread may call this, and the processor does not change. libgcc also
    // checks that the system saves the registers these instructions use.
    static const TProcessor processor = [] {
        __builtin_cpu_init();
        const bool avx2 = __builtin_cpu_supports("avx2") != 0;
        const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") != 0 &&
            __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
            __builtin_cpu_supports("avx512dq") != 0 && __builtin_cpu_supports("avx512vnni") != 0;
        return TProcessor{avx2, avx512};
    }();
    return processor;
}

}  // namespace

bool ProcessorRuns(TMulForm form)
{
    switch (form) {
    case TMulForm::Plain: return true;
    case TMulForm::Avx2: return Processor().avx2;
    case TMulForm::Avx512: return Processor().avx512;
    }
    return false;
}

TMulForm ProcessorMulForm()
{
    if (ProcessorRuns(TMulForm::Avx512))
        return TMulForm::Avx512;
    return ProcessorRuns(TMulForm::Avx2) ? TMulForm::Avx2 : TMulForm::Plain;
}

TMulForm ChooseMulForm(TMulForm processorBest, const char* noAvx2)
{
    const bool refused = noAvx2 != nullptr && *noAvx2 != '\0' && std::strcmp(noAvx2, "0") != 0;
    return refused ? TMulForm::Plain : processorBest;
}

TMulForm FixMulForm()
{
    // A function-local static: initialised once, thread-safe, read-only afterwards.
    static const TMulForm form = ChooseMulForm(ProcessorMulForm(), std::getenv("ZEPHRANE_NO_AVX2"));
    return form;
}

void FixMulIn(TMulForm form, TFix150& A, TFix150 B)
{
    assert(ProcessorRuns(form));
    bool fits = false;
    switch (form) {
    case TMulForm::Plain: fits = MulColumns(A, B); break;
    case TMulForm::Avx2: fits = avx2::Mul(A, B); break;
    case TMulForm::Avx512: fits = avx512::Mul(A, B); break;
    }
    if (!fits)
        RaiseIntOverflow();
}

void FixSquareIn(TMulForm form, TFix150& A)
{
    assert(ProcessorRuns(form));
    bool fits = false;
    switch (form) {
    case TMulForm::Plain: fits = SquareColumns(A); break;
    case TMulForm::Avx2: fits = avx2::Square(A); break;
    case TMulForm::Avx512: fits = avx512::Square(A); break;
    }
    if (!fits)
        RaiseIntOverflow();
}

TFixStepProducts FixStepProductsIn(TMulForm form, const TFix150& zx, const TFix150& zy)
{
    assert(ProcessorRuns(form));
    TStepProducts p;
    unsigned raised = 0;
    switch (form) {
    case TMulForm::Plain: raised = StepProductsColumns(zx, zy, p); break;
    case TMulForm::Avx2: raised = avx2::StepProducts(zx, zy, p); break;
    case TMulForm::Avx512: raised = avx512::StepProducts(zx, zy, p); break;
    }
    return {p.sx, p.sy, p.cross, (raised & kSquareRaised) != 0, (raised & kCrossRaised) != 0};
}

void FixMul(TFix150& A, TFix150 B) { FixMulIn(FixMulForm(), A, B); }
