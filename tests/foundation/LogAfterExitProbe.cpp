// A program that writes to the log after the log has been destroyed. The
// exit handler is registered from .preinit_array, before any shared library
// is initialised, and with no library handle, so it is not run with the
// program's own static objects but after every library's, the log's among
// them (exit handlers run in reverse order of registration).
#include <cstdio>

extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* library);

#include "foundation/Error.h"
#include "foundation/Log.h"

namespace
{

void WriteTooLate(void*)
{
    zep::appLog << "too late" << '\n';
    zep::Error("too late as well");
    std::puts("late writes passed");
}

void RegisterEarly(int, char**, char**)
{
    __cxa_atexit(&WriteTooLate, nullptr, nullptr);
}

} // namespace

__attribute__((section(".preinit_array"), used)) static void (*const earlyHook)(int, char**, char**) =
    &RegisterEarly;

int main()
{
    zep::appLog.Truncate();
    zep::appLog << "Init..." << '\n';
    return 0;
}
