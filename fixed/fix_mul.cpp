// FixMul and FixSquare (fixed/fix150.h) on the word kernel: one kernel on 64-bit words for
// every product, see fixed/README.md, "The word product".
#include "fixed/fix150.h"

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
