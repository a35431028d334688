#pragma once

#include <dlfcn.h>

// Mesa's driver is unloaded when the last display closes, and the leak
// checker then cannot name the driver's own leftovers, so it cannot be told
// to ignore them. Loading it once more, never to be unloaded, keeps it named.
inline void KeepGlDriverLoaded()
{
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libGLX_mesa.so.0", "libEGL_mesa.so.0"})
        dlopen(driver, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}
