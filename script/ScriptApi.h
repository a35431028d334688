#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "engine/Map.h"

class QJSEngine;

namespace vel::edit
{
class IEdit;
class IPath;
class IWayPoint;
}

namespace vel::script
{

class ScriptHost;

// The calls the scripts' objects (map, library, editor) are built on, in
// the engine's own terms: objects by id, waypoints by number, paths by
// place. The prelude wraps them into the API scripts see; a wrong call
// throws a JavaScript error that says what is wrong.
class ScriptApi : public QObject
{
    Q_OBJECT
public:
    ScriptApi(QJSEngine& engine, ScriptHost& host);

    // Objects
    Q_INVOKABLE unsigned objectCount();
    // Every object's id in map order, as an ArrayBuffer of 32-bit ids.
    Q_INVOKABLE QJSValue objectIds();
    Q_INVOKABLE QJSValue objectsOfKind(const QString& kind);
    Q_INVOKABLE bool hasObject(double id);
    Q_INVOKABLE QString kind(double id);
    Q_INVOKABLE void setKind(double id, const QString& kind);
    Q_INVOKABLE QString name(double id);
    Q_INVOKABLE void setName(double id, const QString& name);
    // Position, rotation (yaw, pitch, roll in degrees) and scale as nine
    // numbers: one call for all an object's placement.
    Q_INVOKABLE QJSValue placement(double id);
    // The same for many objects at once (an ArrayBuffer of ids), NaN for
    // an id not in the map: ten 32-bit floats a row as the engine keeps
    // them (position, rotation x y z w, scale), three angles a row, and
    // {names, kinds: indices into kindKeys, kindKeys}.
    Q_INVOKABLE QJSValue placements(const QByteArray& ids);
    Q_INVOKABLE QJSValue rotations(const QByteArray& ids);
    Q_INVOKABLE QJSValue texts(const QByteArray& ids);
    Q_INVOKABLE void setPosition(double id, double x, double y, double z);
    Q_INVOKABLE void setRotation(double id, double yaw, double pitch, double roll);
    Q_INVOKABLE void setScale(double id, double x, double y, double z);
    // The object's world box: six numbers, the corner lowest and highest.
    Q_INVOKABLE QJSValue bounds(double id);
    Q_INVOKABLE double createObject(const QString& kind);
    Q_INVOKABLE void removeObject(double id);
    Q_INVOKABLE void moveObjects(const QByteArray& ids, double x, double y, double z);
    // Layers and hide/lock of one object.
    Q_INVOKABLE double layer(double id);
    Q_INVOKABLE void setLayer(double id, double layer);
    Q_INVOKABLE bool hidden(double id);
    Q_INVOKABLE void setHidden(double id, bool hidden);
    Q_INVOKABLE bool locked(double id);
    Q_INVOKABLE void setLocked(double id, bool locked);
    // Custom properties: {name: value}, and {name: type name}.
    Q_INVOKABLE QJSValue properties(double id);
    Q_INVOKABLE QJSValue propertyTypes(double id);
    Q_INVOKABLE void setProperty(double id, const QString& name, const QJSValue& value, const QString& type);
    Q_INVOKABLE void removeProperty(double id, const QString& name);

    // The map's layers: [{id, name, colour, hidden, locked}]
    Q_INVOKABLE QJSValue layers();
    Q_INVOKABLE double addLayer(const QString& name);

    // Waypoints by number, paths by place in the map's list.
    Q_INVOKABLE QJSValue wayPointNumbers();
    Q_INVOKABLE QJSValue wayPoint(double number);
    Q_INVOKABLE void setWayPointPosition(double number, double x, double y, double z);
    Q_INVOKABLE void setWayPointParameter(double number, double parameter);
    Q_INVOKABLE double addWayPoint(double x, double y, double z);
    Q_INVOKABLE void removeWayPoint(double number);
    Q_INVOKABLE unsigned pathCount();
    Q_INVOKABLE QJSValue pathNodes(double index);
    Q_INVOKABLE double addPath(const QJSValue& wayPoints);
    Q_INVOKABLE void removePath(double index);

    // The library: [{key, name, group}] and the group names.
    Q_INVOKABLE QJSValue kinds();
    Q_INVOKABLE QJSValue groups();

    // The selection (only in a window).
    Q_INVOKABLE bool hasSelection();
    Q_INVOKABLE QJSValue selection();
    Q_INVOKABLE void select(const QByteArray& ids);

    Q_INVOKABLE void print(const QString& text, bool error);

private:
    edit::IEdit& Edit();
    edit::IMap& Map();
    // The object with this id, or a thrown error (then empty).
    ObjHandle<edit::IMapObject> Object(double id);
    ObjHandle<edit::IWayPoint> WayPoint(double number);
    ObjHandle<edit::IPath> Path(double index);
    // Ids from an ArrayBuffer of 32-bit ids (the prelude makes it).
    static std::vector<unsigned> Ids(const QByteArray& ids);
    QJSValue IdArray(const std::vector<unsigned>& ids);
    void Throw(const QString& message);
    // Three finite numbers as a position, or a thrown error (then none).
    std::optional<plat::Vector3> Position(double x, double y, double z);
    // Hidden (or else locked) by the object itself.
    bool OwnFlag(double id, bool hidden);

    QJSEngine& m_engine;
    ScriptHost& m_host;
};

} // namespace vel::script
