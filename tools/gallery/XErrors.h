#pragma once

#include <X11/Xlib.h>

namespace plumo::gallery {

// Without a window manager a window's or dialog's title-bar hints cause
// harmless X errors, which end the process unless someone handles them.
inline void ignoreXErrors()
{
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

} // namespace plumo::gallery
