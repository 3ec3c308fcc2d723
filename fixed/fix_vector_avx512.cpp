// The vector kernel on AVX-512: the same 256-bit code, with 32 registers (fewer values spilled
// to memory), vpdpwssd adding a pair of digit products in the instruction that forms it, and
// valignd moving lanes across the two halves in one instruction.
#define FIX_VECTOR_NAMESPACE avx512
#define FIX_VECTOR_TARGET "avx2,avx512f,avx512vl,avx512bw,avx512dq,avx512vnni"
#define FIX_VECTOR_AVX512 1
#include "fixed/fix_iteration_vector-inl.h"
