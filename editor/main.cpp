// The editor's entry point, on the top floor: the layers meet here, the main
// frame and its panes are made here for the application to show.
#include "app/MapEditorApp.h"
#include "panes/EditorPanes.h"

int main(int argc, char** argv)
{
    theApp.m_createFrame = [] { return CreateEditorFrame(theApp); };
    int result = 1;
    if (theApp.InitInstance(argc, argv))
        result = theApp.Run();
    theApp.ExitInstance();
    return result;
}
