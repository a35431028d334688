// The editor's entry point. It is also where the layers meet: the main
// frame and its panes are made here for the application to show.
#include "app/MapEditorApp.h"
#include "panes/EditorPanes.h"

int main(int argc, char** argv)
{
    theApp.m_createFrame = [] { return CreateEditorFrame(); };
    int result = 1;
    if (theApp.InitInstance(argc, argv))
        result = theApp.Run();
    theApp.ExitInstance();
    return result;
}
