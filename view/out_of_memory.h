// Running out of memory in a drawing window's changes (its opening, new settings): the one
// place where a failed allocation is met in view/. The README's "Running out of memory" states
// the policy this serves.
#pragma once

#include <new>

// A change made in steps. `keep` makes what the steps did the window's: when they end, and also
// when one raises an error, so that what the steps before it did stays. When memory runs out,
// nothing of the change stays: `rollBack` runs instead, and the failure goes on to the handler,
// which gives the memory reserve back and shows the box.
template <class Steps, class Keep, class RollBack>
void RollBackIfOutOfMemory(Steps steps, Keep keep, RollBack rollBack)
{
    try {
        steps();
    } catch (const std::bad_alloc&) {
        rollBack();
        throw;
    } catch (...) {
        keep();
        throw;
    }
    keep();
}
