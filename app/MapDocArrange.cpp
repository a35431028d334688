// The document's moves of the selection by key and by arrangement: nudges,
// Align, Distribute and Drop to Surface.
#include "app/MapEditorDoc.h"

#include <QObject>

#include "app/DocEngine.h"
#include "app/QtStrings.h"

using vel::edit::Arrangement;

// Moves the selection as steps of the edit history, either by one grid step in a direction seen
// from the camera or by handing the objects to the map's own arranging. Both methods turn down a
// selection that is too small before a step begins, so a refused key press leaves no step behind.
// Nudging takes the selected waypoint when no object is selected.
bool CMapEditorDoc::NudgeSelection(Nudge direction, bool repeat)
{
    if (!m_world)
        return false;
    plat::Vector3 right{}, forward{};
    m_world->GetCamera()->GetGroundAxes(right, forward);
    plat::Vector3 along{};
    switch (direction)
    {
    case Nudge::Left: along = {-right.x, 0, -right.z}; break;
    case Nudge::Right: along = right; break;
    case Nudge::Forward: along = forward; break;
    case Nudge::Back: along = {-forward.x, 0, -forward.z}; break;
    case Nudge::Up: along = {0, 1, 0}; break;
    case Nudge::Down: along = {0, -1, 0}; break;
    }
    // With a grid step of 0.5 and a right axis of (1, 0, 0), Left gives along (-1, 0, 0) and an
    // offset of (-0.5, 0, 0).
    const float step = Edit()->GetManipulator()->GetGridStep();
    const plat::Vector3 offset{along.x * step, along.y * step, along.z * step};
    const ObjHandle<vel::edit::IWayPoint> wayPoint = m_selectedIds.empty() ? GetValueWayPoint() : ObjHandle<vel::edit::IWayPoint>();
    if (m_selectedIds.empty() && !wayPoint)
        return false;
    // A held key's repeats join its first press: one undo for the whole run.
    BeginStep(ToStdString(QObject::tr("Nudge")), repeat);
    if (!m_selectedIds.empty())
        Map()->TranslateObjects(m_selectedIds, offset);
    else
    {
        const plat::Vector3 p = wayPoint->GetPosition();
        wayPoint->SetPosition({p.x + offset.x, p.y + offset.y, p.z + offset.z});
    }
    EndStep();
    return true;
}

bool CMapEditorDoc::ArrangeSelection(Arrangement how, int axis, const std::string& stepName, std::string& why)
{
    if (!m_world)
        return false;
    // Distribute with two objects selected is refused with a reason. An arrangement that is
    // neither Distribute nor Drop to Surface needs two.
    const std::size_t needed = how == Arrangement::DropToSurface ? 1 : how == Arrangement::Distribute ? 3 : 2;
    if (m_selectedIds.size() < needed)
    {
        why = ToStdString(how == Arrangement::DropToSurface ? QObject::tr("Select the objects to drop")
                          : how == Arrangement::Distribute  ? QObject::tr("Select three or more objects to distribute")
                                                            : QObject::tr("Select two or more objects to align"));
        return false;
    }
    // Id 0 tells the engine that there is no primary object.
    const unsigned primary = m_selection ? m_selection->GetId() : 0;
    const StepScope step(this, stepName);
    if (Map()->ArrangeObjects(m_selectedIds, primary, how, axis) == 0)
    {
        why = ToStdString(QObject::tr("Nothing moved: the objects are lined up already, or locked"));
        return false;
    }
    return true;
}
