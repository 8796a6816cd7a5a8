#pragma once

#include "support/MessageLoop.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace TestSupport
{
/** The program, as a standalone application, has the framework ignore X errors (for example
    properties that a display without a window manager lacks); a test program must ask for it. */
inline void ignoreXErrorsAsTheProgramDoes()
{
#if JUCE_LINUX
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    static void* const x11 = ::dlopen ("libX11.so.6", RTLD_LAZY);
    if (x11 != nullptr)
        if (auto set = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
#endif
}
} // namespace TestSupport
