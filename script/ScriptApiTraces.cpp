// The scripts' calls on the map's traces: waypoints and paths.
#include "script/ScriptApi.h"

#include <QJSEngine>

#include "engine/Edit.h"
#include "script/ScriptHost.h"

namespace vel::script
{

// Numbers are compared as doubles, so a fraction or NaN matches no waypoint and ends in the error
// without a check of its own. Callers must test the handle. Each lookup walks the list from its
// start.
ObjHandle<edit::IWayPoint> ScriptApi::WayPoint(double number)
{
    edit::ITrace* trace = Map().GetTrace();
    for (ObjHandle<edit::IWayPoint> w = trace->GetFirstWayPoint(); w; trace->GetNextWayPoint(w))
        if (w->GetNumber() == number)
            return w;
    Throw(QStringLiteral("no waypoint %1 in the map").arg(number));
    return {};
}

// Places count from 0: with three paths, 2 finds the last and 3 raises the error.
ObjHandle<edit::IPath> ScriptApi::Path(double index)
{
    edit::ITrace* trace = Map().GetTrace();
    double at = 0;
    for (ObjHandle<edit::IPath> p = trace->GetFirstPath(); p; trace->GetNextPath(p), ++at)
        if (at == index)
            return p;
    Throw(QStringLiteral("no path %1 in the map (it has %2)").arg(index).arg(trace->GetPathCount()));
    return {};
}

QJSValue ScriptApi::wayPointNumbers()
{
    edit::ITrace* trace = Map().GetTrace();
    QJSValue out = m_engine.newArray(trace->GetWayPointCount());
    quint32 i = 0;
    for (ObjHandle<edit::IWayPoint> w = trace->GetFirstWayPoint(); w; trace->GetNextWayPoint(w))
        out.setProperty(i++, w->GetNumber());
    return out;
}

QJSValue ScriptApi::wayPoint(double number)
{
    const auto w = WayPoint(number);
    if (!w)
        return {};
    const plat::Vector3 p = w->GetPosition();
    QJSValue out = m_engine.newArray(4);
    out.setProperty(0, p.x);
    out.setProperty(1, p.y);
    out.setProperty(2, p.z);
    out.setProperty(3, w->GetParameter());
    return out;
}

void ScriptApi::setWayPointPosition(double number, double x, double y, double z)
{
    const std::optional<plat::Vector3> p = Position(x, y, z);
    if (!p)
        return;
    if (const auto w = WayPoint(number))
        w->SetPosition(*p);
}

void ScriptApi::setWayPointParameter(double number, double parameter)
{
    // Written as a negation so that NaN, which fails the comparison, is refused too.
    if (!(parameter > 0) || !std::isfinite(parameter))
        return Throw(QStringLiteral("a waypoint's parameter must be a finite number above 0"));
    if (const auto w = WayPoint(number))
        w->SetParameter(static_cast<float>(parameter));
}

double ScriptApi::addWayPoint(double x, double y, double z)
{
    // Checked before AddWayPoint, so that a bad coordinate doesn't leave a new waypoint behind in
    // the map.
    const std::optional<plat::Vector3> p = Position(x, y, z);
    if (!p)
        return 0;
    const ObjHandle<edit::IWayPoint> w = Map().GetTrace()->AddWayPoint();
    if (!w)
    {
        Throw(QStringLiteral("the map holds no more waypoints"));
        return 0;
    }
    w->SetPosition(*p);
    return w->GetNumber();
}

void ScriptApi::removeWayPoint(double number)
{
    const auto w = WayPoint(number);
    if (!w)
        return;
    // A waypoint in use is refused, so a script has to remove the paths through it first.
    if (w->IsUsedByPath())
        return Throw(QStringLiteral("waypoint %1 is used by a path").arg(number));
    Map().GetTrace()->DeleteWayPoint(w);
}

unsigned ScriptApi::pathCount()
{
    return Map().GetTrace()->GetPathCount();
}

QJSValue ScriptApi::pathNodes(double index)
{
    const auto path = Path(index);
    if (!path)
        return {};
    QJSValue out = m_engine.newArray();
    quint32 i = 0;
    // A node without a waypoint is listed as 0, which keeps the array's places in step with the
    // path's nodes.
    for (ObjHandle<edit::IPathNode> n = path->GetFirstNode(); n; path->GetNextNode(n))
        out.setProperty(i++, n->GetWayPoint() ? n->GetWayPoint()->GetNumber() : 0);
    return out;
}

// Takes plain numbers, objects with a number property, or a mix. All waypoints are looked up
// before the path is created, so an unknown number leaves no half-built path. A value without a
// length counts as empty and gives a path without nodes.
double ScriptApi::addPath(const QJSValue& wayPoints)
{
    const int length = wayPoints.property(QStringLiteral("length")).toInt();
    std::vector<ObjHandle<edit::IWayPoint>> nodes;
    for (int i = 0; i < length; ++i)
    {
        const QJSValue item = wayPoints.property(static_cast<quint32>(i));
        const double number = item.isObject() ? item.property(QStringLiteral("number")).toNumber() : item.toNumber();
        ObjHandle<edit::IWayPoint> w = WayPoint(number);
        if (!w)
            return 0;
        nodes.push_back(w);
    }
    edit::ITrace* trace = Map().GetTrace();
    const ObjHandle<edit::IPath> path = trace->AddPath();
    if (!path)
    {
        Throw(QStringLiteral("the map holds no more paths"));
        return 0;
    }
    for (const ObjHandle<edit::IWayPoint>& w : nodes)
        path->AppendNode(w);
    // The result relies on the new path standing last in the list: if there are now three, its
    // place is 2.
    return trace->GetPathCount() - 1.0;
}

// Places are counted afresh at each lookup, so removing path 1 moves the former path 2 to place 1.
// Scripts that remove several should go from the highest place down.
void ScriptApi::removePath(double index)
{
    if (const auto path = Path(index))
        Map().GetTrace()->DeletePath(path);
}

} // namespace vel::script
