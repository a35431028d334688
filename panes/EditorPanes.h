#pragma once

#include "frame/MainFrame.h"

// The editor's five panes, for the main frame to dock.
CMainFrame::PaneSet MakeEditorPanes(CMainFrame* frame);

// The main frame with its panes around a 3D view of the context's
// document; `createPanes` may replace the editor's panes (tests do).
CMainFrame* CreateEditorFrame(EditorContext& context, const CMainFrame::PaneFactory& createPanes = MakeEditorPanes);
