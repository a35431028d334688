#include "panes/EditorPanes.h"

#include "app/MapEditorApp.h"
#include "app/MapEditorView.h"

#include "frame/OutputWnd.h"
#include "frame/PropertiesWnd.h"
#include "panes/ClassView.h"
#include "panes/FileView.h"
#include "panes/TraceView.h"

CMainFrame::PaneSet MakeEditorPanes(CMainFrame* frame)
{
    auto* classView = new CClassView(frame);
    CMainFrame::PaneSet panes;
    panes.classView = classView;
    panes.placement = classView;
    panes.fileView = new CFileView(frame);
    panes.traceView = new CTraceView(frame);
    panes.output = new COutputWnd(frame);
    panes.properties = new CPropertiesWnd(frame);
    return panes;
}

CMainFrame* CreateEditorFrame(const CMainFrame::PaneFactory& createPanes)
{
    CMapEditorView* view = nullptr;
    auto* frame = new CMainFrame(createPanes, [&view](CMainFrame* parent) {
        view = new CMapEditorView(theApp.GetDocument(), parent);
        return view;
    });
    frame->SetMapView(view);
    return frame;
}
