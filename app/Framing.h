#pragma once

#include "engine/Trace.h"
#include "foundation/ObjHandle.h"

class CMapEditorDoc;

// Moving the camera to what the user wants to see (F, Home, a double-click
// in a list). Each returns false when there is nothing to show.
namespace framing
{

// The selected objects; while the trace is being edited, the trace item
// the panes show (the waypoint, path or node chosen last).
bool FrameSelection(CMapEditorDoc& doc);
// A waypoint, a path (all its waypoints) or a path node (its waypoint).
bool FrameTraceItem(CMapEditorDoc& doc, const ObjHandle<vel::edit::ITraceItem>& item);
// Every object and waypoint; an empty map shows the view a new map starts with.
void FrameAll(CMapEditorDoc& doc);

} // namespace framing
