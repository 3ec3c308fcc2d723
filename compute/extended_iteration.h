// The 64-bit escape-time iteration of z <- z^2 - c, z = a + ib from 0, c = X + iY, every
// operation rounded to Extended in the order written.
#pragma once

#include <cstdint>

#include "platform/runtime/escape_count.h"
#include "platform/runtime/extended.h"

// The iteration's last step decides the escape: |z|^2 > 4 strictly, counted from 1.
// EOverflow when a square leaves the Extended range. An orbit that has come back to an earlier
// state is stopped (it would repeat for ever); that never changes the result.
int32_t ExtendedIterate(Extended X, Extended Y, int32_t Lim);

// ExtendedIterate in slices: between two calls of RunTo the orbit keeps everything the
// next iteration needs (z, its squares, the iteration reached, the repeat watch's saved state
// and its next save), so any slicing gives the uninterrupted orbit's count, and an error
// raised at the iteration where the uninterrupted orbit raises it.
class TExtendedOrbit {
public:
    TExtendedOrbit(Extended X, Extended Y, int32_t Lim);

    // Runs on to iteration `last` at most; true once the count is known. EOverflow as above.
    bool RunTo(int32_t last);
    bool Done() const { return done_; }
    int32_t Count() const { return count_; }  // the escape count, once Done
    int32_t Iterations() const { return n_; }

private:
    Extended X_, Y_;
    Extended a_ = 0, b_ = 0, aa_ = 0, bb_ = 0;
    Extended savedA_ = 0, savedB_ = 0;
    int32_t lim_;
    int32_t n_ = 0;
    int32_t saveAt_ = 0;  // 0 until the repeat watch starts
    int32_t count_ = NotEscaped;
    bool done_ = false;
};
