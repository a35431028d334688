// The editor's entry point: start-up, the event loop, shut-down.
#include "app/MapEditorApp.h"

int main(int argc, char** argv)
{
    int result = 1;
    if (theApp.InitInstance(argc, argv))
        result = theApp.Run();
    theApp.ExitInstance();
    return result;
}
