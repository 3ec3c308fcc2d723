#include "fixed/fix_mul.h"

#include "fixed/fix_mul_words.h"
#include "platform/runtime/checked.h"

using namespace fix150_detail;

void FixMul(TFix150& A, TFix150 B)
{
    if (!MulByWords(A, B))
        RaiseIntOverflow();
}

void FixSquare(TFix150& A)
{
    if (!SquareByWords(A))
        RaiseIntOverflow();
}

unsigned FixStepProducts(const TFix150& zx, const TFix150& zy, TFixStepProducts& p)
{
    return StepProductsByWords(zx, zy, p);
}
