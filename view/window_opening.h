// Opening a drawing window as Start and the zoom do: created, named by its link (Form2 or the
// parent's Child), then given its view. A window that memory runs out for before it is whole
// goes again, so no window stays without its picture and no caption without its view.
#pragma once

#include <cstdint>

#include "view/drawing_window.h"
#include "view/out_of_memory.h"

// A drawing window opens this far right of and below the form that opens it.
inline constexpr int32_t kOpeningOffset = 20;

// Creates a window owned by owner, names it in link and runs init on it (its InitView). When
// an allocation fails on the way, the window is destroyed, link names again what it named
// before (unless something else has replaced it meanwhile) and the failure goes on to the
// handler. Any other error leaves the window as init left it.
template <class Init>
TForm2* OpenLinkedWindow(TForm2*& link, TComponent* owner, Init init)
{
    TForm2* const previous = link;
    TForm2* const window = new TForm2(owner);
    link = window;
    RollBackIfOutOfMemory([&] { init(*window); }, [] {},
                          [&] {
                              if (link == window)
                                  link = previous;
                              delete window;
                          });
    return window;
}
