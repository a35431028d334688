// The document's edits of values typed in the panes (names, transforms,
// waypoint positions and parameters) and of the traces' layout, so that
// every change goes through the document and is announced.
#include "app/MapEditorDoc.h"

#include <QObject>

#include "app/DocEngine.h"
#include "app/QtStrings.h"
#include "foundation/Error.h"

using vel::edit::IMapObject;
using vel::edit::IPath;
using vel::edit::IPathNode;
using vel::edit::IWayPoint;

namespace
{

// Applies values typed in the panes to the selected objects or, with none selected, to the
// waypoint behind the trace item shown. GetShownTraceItem settles which item that is by
// m_pathChosenLast, which ChooseEdited sets and selecting a trace item clears; GetValueWayPoint
// then finds its waypoint. Edits of the map's content run inside a StepScope, while switching
// trace editing or choosing a path or node calls AnnounceChanges instead.
constexpr float DegreesPerRadian = 180.0f / 3.14159265358979f;

bool IsScale(SelectionValue field)
{
    return field == SelectionValue::ScaleX || field == SelectionValue::ScaleY || field == SelectionValue::ScaleZ;
}

bool IsAngle(SelectionValue field)
{
    return field == SelectionValue::Yaw || field == SelectionValue::Pitch || field == SelectionValue::Roll;
}

// Reads the current transform, replaces one component and writes back only the property it belongs
// to, so the other components keep their values.
void SetObjectValue(IMapObject& o, SelectionValue field, float value)
{
    plat::Vector3 p = o.GetPosition(), s = o.GetScale();
    plat::YawPitchRoll a = plat::YawPitchRollOf(o.GetRotation());
    switch (field)
    {
    case SelectionValue::PositionX: p.x = value; break;
    case SelectionValue::PositionY: p.y = value; break;
    case SelectionValue::PositionZ: p.z = value; break;
    // Angles are typed in degrees and kept in radians: 90 becomes about 1.5708.
    case SelectionValue::Yaw: a.yaw = value / DegreesPerRadian; break;
    case SelectionValue::Pitch: a.pitch = value / DegreesPerRadian; break;
    case SelectionValue::Roll: a.roll = value / DegreesPerRadian; break;
    case SelectionValue::ScaleX: s.x = value; break;
    case SelectionValue::ScaleY: s.y = value; break;
    case SelectionValue::ScaleZ: s.z = value; break;
    // Fields of a waypoint end here, before anything is written to the object.
    default: return;
    }
    // The rotation is rebuilt from its three angles only when an angle was typed, so moving or
    // scaling does not send it through the conversion and back.
    if (IsAngle(field))
        o.SetRotation(plat::QuaternionRotationYawPitchRoll(a.yaw, a.pitch, a.roll));
    else if (IsScale(field))
        o.SetScale(s);
    else
        o.SetPosition(p);
}

} // namespace

// Ids that yield no object are skipped, so the result can be shorter than m_selectedIds.
std::vector<ObjHandle<IMapObject>> CMapEditorDoc::SelectedObjects() const
{
    std::vector<ObjHandle<IMapObject>> objects;
    if (!m_world)
        return objects;
    objects.reserve(m_selectedIds.size());
    for (unsigned id : m_selectedIds)
        if (ObjHandle<IMapObject> each = Map()->GetObjectById(id))
            objects.push_back(each);
    return objects;
}

ObjHandle<vel::edit::ITraceItem> CMapEditorDoc::GetShownTraceItem() const
{
    using vel::edit::ITraceItem;
    // The inner cast lets only a waypoint through; any other trace item counts as no waypoint.
    const ObjHandle<ITraceItem> wayPoint = HandleCast<ITraceItem>(HandleCast<IWayPoint>(m_traceSelection));
    ObjHandle<ITraceItem> edited;
    if (m_world)
    {
        vel::edit::ITrace* trace = Map()->GetTrace();
        // A node being edited goes before the path being edited.
        if (const ObjHandle<IPathNode> node = trace->GetEditNode())
            edited = HandleCast<ITraceItem>(node);
        else if (const ObjHandle<IPath> path = trace->GetEditPath())
            edited = HandleCast<ITraceItem>(path);
    }
    // Each side stands in for the other when it is empty, so the flag matters only if there is
    // both a waypoint and an edited item.
    if (m_pathChosenLast)
        return edited ? edited : wayPoint;
    return wayPoint ? wayPoint : edited;
}

// A shown node stands for the waypoint it refers to. A shown path has no single waypoint, so the
// result is empty and SetSelectedValue refuses the value.
ObjHandle<IWayPoint> CMapEditorDoc::GetValueWayPoint() const
{
    const ObjHandle<vel::edit::ITraceItem> shown = GetShownTraceItem();
    if (const ObjHandle<IWayPoint> w = HandleCast<IWayPoint>(shown))
        return w;
    const ObjHandle<IPathNode> node = HandleCast<IPathNode>(shown);
    return node ? node->GetWayPoint() : ObjHandle<IWayPoint>();
}

void CMapEditorDoc::RenameSelected(const std::string& name, const std::string& stepName)
{
    const StepScope step(this, stepName);
    for (const ObjHandle<IMapObject>& each : SelectedObjects())
        RenameMapObject(each, name);
}

// why is filled only when a value is out of range; with no world or nothing to edit the result is
// false and why is left as it was.
bool CMapEditorDoc::SetSelectedValue(SelectionValue field, float value, const std::string& stepName, std::string& why)
{
    if (!m_world)
        return false;
    const std::vector<ObjHandle<IMapObject>> objects = SelectedObjects();
    if (!objects.empty())
    {
        // Checked before the step opens, so a refused value changes no object.
        if (IsScale(field) && value <= 0)
        {
            why = ToStdString(QObject::tr("A scale must be above 0"));
            return false;
        }
        // One step spans all the objects, and each gets the same absolute value: objects at X 2
        // and 5 both end at 4 when 4 is typed.
        const StepScope step(this, stepName);
        for (const ObjHandle<IMapObject>& o : objects)
            SetObjectValue(*o, field, value);
        return true;
    }
    const ObjHandle<IWayPoint> w = GetValueWayPoint();
    if (!w)
        return false;
    if (field == SelectionValue::Parameter && value <= 0)
    {
        why = ToStdString(QObject::tr("A parameter must be above 0"));
        return false;
    }
    const StepScope step(this, stepName);
    plat::Vector3 p = w->GetPosition();
    switch (field)
    {
    case SelectionValue::WayPointX: p.x = value; break;
    case SelectionValue::WayPointY: p.y = value; break;
    case SelectionValue::WayPointZ: p.z = value; break;
    // Returns at once, so that the position is not written for a change of parameter.
    case SelectionValue::Parameter: w->SetParameter(value); return true;
    default: return false;
    }
    w->SetPosition(p);
    return true;
}

void CMapEditorDoc::SetTraceEditing(bool editing)
{
    if (!m_world)
        return;
    Map()->GetTrace()->SetTraceEditing(editing);
    AnnounceChanges();
}

// An empty handle is passed on to the trace too, but leaves m_pathChosenLast as it was.
void CMapEditorDoc::SetEditPath(const ObjHandle<IPath>& path)
{
    ChooseEdited([&](vel::edit::ITrace& trace) { trace.SetEditPath(path); }, static_cast<bool>(path));
}

void CMapEditorDoc::SetEditNode(const ObjHandle<IPathNode>& node)
{
    ChooseEdited([&](vel::edit::ITrace& trace) { trace.SetEditNode(node); }, static_cast<bool>(node));
}

void CMapEditorDoc::ChooseEdited(const std::function<void(vel::edit::ITrace&)>& choose, bool chosen)
{
    if (!m_world)
        return;
    // The trace changes before the flag and the announcement, so whoever then asks
    // GetShownTraceItem gets the new choice.
    choose(*Map()->GetTrace());
    // Chosen again after a waypoint: shown again, though nothing else moved.
    if (chosen)
        m_pathChosenLast = true;
    AnnounceChanges();
}

ObjHandle<IWayPoint> CMapEditorDoc::AddWayPoint()
{
    const StepScope step(this);
    const ObjHandle<IWayPoint> wayPoint = Map()->GetTrace()->AddWayPoint();
    // Set while the step is still open, so creation and first parameter belong to the same step.
    wayPoint->SetParameter(7.0f);
    return wayPoint;
}

ObjHandle<IPath> CMapEditorDoc::AddPath()
{
    const StepScope step(this);
    return Map()->GetTrace()->AddPath();
}

void CMapEditorDoc::DeleteWayPoint(const ObjHandle<IWayPoint>& wayPoint)
{
    // Refused before a step opens. ReportException looks the message up in EngineMessages by its
    // text, so a change of wording must be made in both places or the translation is lost.
    if (wayPoint->IsUsedByPath())
        throw zep::Error("It's used by path");
    const StepScope step(this);
    Map()->GetTrace()->DeleteWayPoint(wayPoint);
}

void CMapEditorDoc::DeletePath(const ObjHandle<IPath>& path)
{
    const StepScope step(this);
    Map()->GetTrace()->DeletePath(path);
}

void CMapEditorDoc::RemovePathNode(const ObjHandle<IPathNode>& node)
{
    const StepScope step(this);
    // The node is removed through the path it belongs to, so callers need only the node.
    node->GetPath()->RemoveNode(node);
}
