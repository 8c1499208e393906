#pragma once
#include "platform/Errors.h"

// A slot that runs a handler member guarded, so that an error ends in the
// standard error box; virtual handlers dispatch to the created subclass.
template <class Handlers>
auto guardedSlot(Handlers *handlers, void (Handlers::*handler)())
{
    return [handlers, handler] { runGuarded([handlers, handler] { (handlers->*handler)(); }); };
}

// The same for a radio button's toggled signal: the handler runs only when
// the radio becomes selected, by the user or from code.
template <class Handlers>
auto guardedWhenSelected(Handlers *handlers, void (Handlers::*handler)())
{
    return [run = guardedSlot(handlers, handler)](bool selected) {
        if (selected)
            run();
    };
}
