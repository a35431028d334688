/*
 * Builds the editor's panes and the main frame that holds them. MakeEditorPanes creates the panes
 * out of the frame's own context, and CreateEditorFrame passes a pane factory and a view factory
 * to the frame, then hands it the map view the second one made.
 */
#include "panes/EditorPanes.h"

#include "app/EditorContext.h"
#include "app/MapEditorView.h"

#include "frame/OutputWnd.h"
#include "frame/PropertiesWnd.h"
#include "panes/ClassView.h"
#include "panes/ConflictsPane.h"
#include "panes/FileView.h"
#include "panes/LayersPane.h"
#include "panes/ScriptConsole.h"
#include "panes/TraceView.h"

CMainFrame::PaneSet MakeEditorPanes(CMainFrame* frame)
{
    EditorContext& context = frame->Context();
    auto* classView = new CClassView(context, frame);
    CMainFrame::PaneSet panes;
    panes.classView = classView;
    // One object fills both slots.
    panes.placement = classView;
    panes.fileView = new CFileView(context, frame);
    panes.traceView = new CTraceView(frame);
    panes.output = new COutputWnd(frame);
    panes.properties = new CPropertiesWnd(context, frame);
    panes.layers = new CLayersPane(*context.Document(), frame);
    panes.conflicts = new CConflictsPane(*context.Document(), frame);
    panes.console = new CScriptConsole(context.Scripts(), frame);
    return panes;
}

CMainFrame* CreateEditorFrame(EditorContext& context, const CMainFrame::PaneFactory& createPanes)
{
    // The view factory writes here by reference, so it has to run inside CMainFrame's constructor;
    // SetMapView reads the pointer straight after.
    CMapEditorView* view = nullptr;
    auto* frame = new CMainFrame(context, createPanes, [&view, &context](CMainFrame* parent) {
        view = new CMapEditorView(context.Document(), parent);
        return view;
    });
    frame->SetMapView(view);
    return frame;
}
