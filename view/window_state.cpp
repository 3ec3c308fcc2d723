// What the settings, the render pass and the commands all read or release of a window's state;
// it calls none of them, so they meet here rather than in each other.
#include "view/Zephrane10.h"

#include "platform/runtime/checked.h"

int32_t& TForm2::CacheEntry(int32_t x, int32_t y)
{
    return Cache[CheckIndex(x, 0, CacheSize - 1)][CheckIndex(y, 0, CacheSize - 1)];
}

TPixelInputs TForm2::PixelInputs(bool fixed) const
{
    return {fixed, Lim, Prec, PixW, PixH, XPosHi, XPosLo, YPosHi, YPosLo, Step};
}

// Nothing shows a closed window again; should anything paint it all the same, the pass and
// the platform take the memory afresh.
void TForm2::ReleaseMemoryWhenClosed()
{
    Ahead.Drop();
    Cache.Release();
    ReleasePicture();
}
