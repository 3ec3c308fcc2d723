#include "fixed/fix_mul.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fixed/fix_kernels.h"
#include "platform/runtime/checked.h"

using fix150_detail::TKernelEntries;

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

constexpr TFixKernel kKernels[] = {TFixKernel::Plain, TFixKernel::Avx2, TFixKernel::Avx512};

}  // namespace

bool ProcessorRuns(TFixKernel kernel)
{
    switch (kernel) {
    case TFixKernel::Plain: return true;
    case TFixKernel::Avx2: return Processor().avx2;
    case TFixKernel::Avx512: return Processor().avx512;
    }
    return false;
}

TFixKernel WidestKernel()
{
    if (ProcessorRuns(TFixKernel::Avx512))
        return TFixKernel::Avx512;
    return ProcessorRuns(TFixKernel::Avx2) ? TFixKernel::Avx2 : TFixKernel::Plain;
}

const char* FixKernelName(TFixKernel kernel)
{
    switch (kernel) {
    case TFixKernel::Plain: return "plain";
    case TFixKernel::Avx2: return "avx2";
    case TFixKernel::Avx512: return "avx512";
    }
    return "?";
}

TFixKernelChoice ChooseFixKernel(TFixKernel widest, const char* requested, const char* noAvx2)
{
    const bool refused = noAvx2 != nullptr && *noAvx2 != '\0' && std::strcmp(noAvx2, "0") != 0;
    if (refused)
        return {TFixKernel::Plain, {}};
    if (requested == nullptr || *requested == '\0')
        return {kDefaultFixKernel, {}};
    const std::string fallback = FixKernelName(kDefaultFixKernel);
    for (TFixKernel kernel : kKernels) {
        if (std::strcmp(requested, FixKernelName(kernel)) != 0)
            continue;
        // The kernels nest: the processor runs every one up to its widest.
        if (kernel <= widest)
            return {kernel, {}};
        return {kDefaultFixKernel,
                "ZEPHRANE_FIX_KERNEL=" + std::string(requested) +
                    ": this processor does not run that kernel; using " + fallback};
    }
    return {kDefaultFixKernel,
            "ZEPHRANE_FIX_KERNEL=" + std::string(requested) +
                ": not one of plain, avx2, avx512; using " + fallback};
}

TFixKernel FixKernel()
{
    // A function-local static: initialised once, thread-safe, read-only afterwards.
    static const TFixKernel kernel = [] {
        const TFixKernelChoice choice = ChooseFixKernel(
            WidestKernel(), std::getenv("ZEPHRANE_FIX_KERNEL"), std::getenv("ZEPHRANE_NO_AVX2"));
        if (!choice.warning.empty())
            std::fprintf(stderr, "%s\n", choice.warning.c_str());
        return choice.kernel;
    }();
    return kernel;
}

namespace fix150_detail {

const TKernelEntries& EntriesOf(TFixKernel kernel)
{
    assert(ProcessorRuns(kernel));
    switch (kernel) {
    case TFixKernel::Plain: break;
    case TFixKernel::Avx2: return avx2::kEntries;
    case TFixKernel::Avx512: return avx512::kEntries;
    }
    return plain::kEntries;
}

}  // namespace fix150_detail

using fix150_detail::EntriesOf;

void FixMulIn(TFixKernel kernel, TFix150& A, TFix150 B)
{
    if (!EntriesOf(kernel).mul(A, B))
        RaiseIntOverflow();
}

void FixSquareIn(TFixKernel kernel, TFix150& A)
{
    if (!EntriesOf(kernel).square(A))
        RaiseIntOverflow();
}

unsigned FixStepProductsIn(TFixKernel kernel, const TFix150& zx, const TFix150& zy,
                           TFixStepProducts& p)
{
    return EntriesOf(kernel).stepProducts(zx, zy, p);
}

void FixMul(TFix150& A, TFix150 B)
{
    // The table is looked up once; FixMul sits in no loop of the program that counts.
    static const TKernelEntries& entries = EntriesOf(FixKernel());
    if (!entries.mul(A, B))
        RaiseIntOverflow();
}
