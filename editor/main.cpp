// The editor's entry point, on the top floor: the layers meet here, the main
// frame and its panes are made here for the application to show.
#include <cstring>

#include "app/EditorScripts.h"
#include "app/MapEditorApp.h"
#include "panes/EditorPanes.h"

int main(int argc, char** argv)
{
    // The question whether to stop a long script, asked from a process of
    // its own while the editor's window waits for the script.
    if (argc == 3 && std::strcmp(argv[1], EditorScripts::StopQuestionOption) == 0)
        return EditorScripts::AskStopMain(argc, argv);
    theApp.m_createFrame = [] { return CreateEditorFrame(theApp); };
    int result = 1;
    if (theApp.InitInstance(argc, argv))
        result = theApp.Run();
    theApp.ExitInstance();
    return result;
}
