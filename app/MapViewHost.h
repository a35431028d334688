#pragma once

#include <QKeySequence>
#include <string>

#include "platform/Types.h"

class CMapEditorView;

// The input slots of the active editing pane, as the 3D view calls them.
// Button 0 is left, 1 right; true means the pane consumed the event.
class MapPaneSlots
{
public:
    virtual void SetEditActive(bool active) = 0;
    virtual bool OnMapMouseButton(int button, bool up, const CPoint& point) = 0;
    virtual bool OnMapMouseMove(const CPoint& point) = 0;
    virtual bool OnMapKey(UINT virtualKey, bool up) = 0;

protected:
    ~MapPaneSlots() = default;
};

// What the 3D view needs of the main window that holds it.
class MapViewHost
{
public:
    // The active editing pane, or null.
    virtual MapPaneSlots* GetActivePaneSlots() = 0;
    virtual void SetMapView(CMapEditorView* view) = 0;
    // True when the key is a shortcut of one of the window's commands: the
    // 3D view leaves such keys to it (unless it is flying).
    virtual bool IsCommandShortcut(const QKeySequence& key) const = 0;
    // Places one object of the kind with `key` on the ground under `point`
    // of the 3D view.
    virtual void PlaceDroppedKind(const std::string& key, const CPoint& point) = 0;
    // Places a copy of the prefab (its name in the prefab folder) there.
    virtual void PlaceDroppedPrefab(const std::string& name, const CPoint& point) = 0;

protected:
    ~MapViewHost() = default;
};
