#pragma once

#include "engine/Trace.h"
#include "foundation/ObjHandle.h"

class CMapEditorDoc;

// Moving the camera to what the user wants to see (F, Home, a double-click
// in a list). Each returns false when there is nothing to show.
namespace framing
{

// The selected objects; while the trace is being edited, the selected
// waypoint, else the path or node being edited.
bool FrameSelection(CMapEditorDoc& doc);
// A waypoint, a path (all its waypoints) or a path node (its waypoint).
bool FrameTraceItem(CMapEditorDoc& doc, const ObjHandle<vel::edit::ITraceItem>& item);
// Every object and waypoint; an empty map shows the view a new map starts with.
void FrameAll(CMapEditorDoc& doc);

} // namespace framing
