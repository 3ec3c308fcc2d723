// The vector kernel on AVX2: sixteen 256-bit registers, digit products by vpmaddwd.
#define FIX_VECTOR_NAMESPACE avx2
#define FIX_VECTOR_TARGET "avx2"
#define FIX_VECTOR_AVX512 0
#include "fixed/fix_iteration_vector-inl.h"
