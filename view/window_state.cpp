// What the settings, the render pass and the commands all read or release of a window's state;
// it calls none of them, so they meet here rather than in each other.
#include "view/drawing_window.h"

#include "platform/runtime/checked.h"

int32_t& TForm2::CacheEntry(int32_t x, int32_t y)
{
    return Cache[CheckIndex(x, 0, CacheSize - 1)][CheckIndex(y, 0, CacheSize - 1)];
}

// A closed window's memory, in one place. A pass takes the cache afresh when it finds it given
// back (the window closed and painted all the same); the last pass of a closed window to end
// gives it back again, as the close does when no pass is on the stack.
void TForm2::TakeMemoryForPass()
{
    if (Cache.Released())
        Cache.Fill(-1);
    ++passesRunning_;
}

void TForm2::PassEnded()
{
    if (--passesRunning_ == 0 && Closing)
        GiveBackMemoryWhenClosed();
}

// Nothing shows a closed window again: the workers stop at once; its cache, canvas and the
// window system's copy go once no pass of it is left on the stack.
void TForm2::GiveBackMemoryWhenClosed()
{
    Ahead.Drop();
    if (passesRunning_ > 0)
        return;
    Cache.Release();
    ReleasePicture();
}
