/*
 * Translates between JavaScript values and the engine's edit interfaces for objects, properties,
 * layers, the library and the selection. An id comes in as a double and passes through Object,
 * which gives a handle or raises a script error, while bulk calls exchange raw ArrayBuffers
 * through Ids and IdArray. Raising an error doesn't stop the C++ code, so a caller must return by
 * itself once a check fails. Creating, deleting and selecting go through the host, other edits
 * straight to the map. The map is fetched anew from the host at each use, and a map must be open.
 */
#include "script/ScriptApi.h"

#include <QJSEngine>
#include <cmath>
#include <cstring>

#include "engine/Edit.h"
#include "engine/Layers.h"
#include "engine/Properties.h"
#include "script/ScriptHost.h"

namespace vel::script
{
namespace
{

// Scripts work in degrees, the quaternion functions in radians: multiply on the way out, divide on
// the way in. A yaw of pi/2 becomes 90.
constexpr double DegreesPerRadian = 180.0 / 3.14159265358979323846;

// As the map file names the property types.
constexpr const char* TypeNames[] = {"string", "int", "float", "bool", "colour", "object"};

// The enum value is the index into TypeNames, so the table must keep the enumerators' order and
// gain an entry with each new one.
QString TypeName(edit::PropertyType type)
{
    return QString::fromLatin1(TypeNames[static_cast<int>(type)]);
}

// The match is exact in case: "int" gives index 1, "Int" nothing. On failure type keeps the value
// the caller gave it.
bool ParseType(const QString& name, edit::PropertyType& type)
{
    for (int i = 0; i < static_cast<int>(std::size(TypeNames)); ++i)
        if (name == QLatin1String(TypeNames[i]))
        {
            type = static_cast<edit::PropertyType>(i);
            return true;
        }
    return false;
}

// Guards the casts to unsigned, since converting a double outside the target's range is undefined.
// 0, 1.5 and 4294967296 are refused, and so is NaN, which fails the comparisons.
bool IsId(double id)
{
    return id >= 1 && id <= 4294967295.0 && std::floor(id) == id;
}

} // namespace

// Both are kept as references, so the engine and the host must outlive this object.
ScriptApi::ScriptApi(QJSEngine& engine, ScriptHost& host) : m_engine(engine), m_host(host) {}

// throwError only leaves the error pending; JavaScript sees it once the invoked method returns.
// Whatever that method returns after this is lost to the script.
void ScriptApi::Throw(const QString& message)
{
    m_engine.throwError(message);
}

std::optional<plat::Vector3> ScriptApi::Position(double x, double y, double z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
    {
        Throw(QStringLiteral("a position needs three finite numbers"));
        return std::nullopt;
    }
    return plat::Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

edit::IEdit& ScriptApi::Edit()
{
    // Scripts run only with a map open (the runtime checks before each run).
    return *m_host.Edit();
}

edit::IMap& ScriptApi::Map()
{
    return *Edit().GetMap();
}

// A number that can't be an id leaves the handle empty, so it ends in the same error as an unknown
// id. Callers must test the handle before using it.
ObjHandle<edit::IMapObject> ScriptApi::Object(double id)
{
    ObjHandle<edit::IMapObject> object;
    if (IsId(id))
        object = Map().GetObjectById(static_cast<unsigned>(id));
    if (!object)
        Throw(QStringLiteral("no object %1 in the map").arg(id));
    return object;
}

// Copying the bytes avoids reading them through a pointer of another type. The division drops an
// incomplete id at the end: 10 bytes give 2 ids.
std::vector<unsigned> ScriptApi::Ids(const QByteArray& ids)
{
    std::vector<unsigned> out(static_cast<std::size_t>(ids.size()) / sizeof(unsigned));
    std::memcpy(out.data(), ids.constData(), out.size() * sizeof(unsigned));
    return out;
}

QJSValue ScriptApi::IdArray(const std::vector<unsigned>& ids)
{
    // An empty QByteArray becomes no ArrayBuffer at all.
    if (ids.empty())
        return m_engine.evaluate(QStringLiteral("new ArrayBuffer(0)"));
    // This QByteArray constructor copies the bytes, so the script's buffer doesn't depend on the
    // vector. Three ids make 12 bytes.
    return m_engine.toScriptValue(
        QByteArray(reinterpret_cast<const char*>(ids.data()), static_cast<qsizetype>(ids.size() * sizeof(unsigned))));
}

unsigned ScriptApi::objectCount()
{
    return Map().GetTotalObjectCount();
}

QJSValue ScriptApi::objectIds()
{
    return IdArray(Map().GetAllObjectIds());
}

QJSValue ScriptApi::objectsOfKind(const QString& kind)
{
    return IdArray(Map().GetProperties()->GetObjectsOfKind(kind.toStdString()));
}

// Asks without raising an error, unlike Object: a number that can't be an id simply gives false.
bool ScriptApi::hasObject(double id)
{
    return IsId(id) && Map().GetObjectById(static_cast<unsigned>(id));
}

QString ScriptApi::kind(double id)
{
    const auto o = Object(id);
    return o ? QString::fromStdString(o->GetKindKey()) : QString();
}

void ScriptApi::setKind(double id, const QString& kind)
{
    if (!Object(id))
        return;
    // Checked before ReplaceKind, so that an unknown kind raises an error and leaves the object as
    // it was.
    if (!FindLibraryObject(*Edit().GetLibrary(), kind.toStdString()))
        return Throw(QStringLiteral("no kind \"%1\" in the library").arg(kind));
    Map().ReplaceKind({static_cast<unsigned>(id)}, kind.toStdString());
}

QString ScriptApi::name(double id)
{
    const auto o = Object(id);
    return o ? QString::fromStdString(o->GetName()) : QString();
}

void ScriptApi::setName(double id, const QString& name)
{
    if (const auto o = Object(id))
        o->SetName(name.toStdString());
}

QJSValue ScriptApi::placement(double id)
{
    const auto o = Object(id);
    if (!o)
        return {};
    const plat::Vector3 p = o->GetPosition(), s = o->GetScale();
    // The angles are derived from the quaternion and may differ from those once set, though the
    // rotation is the same: a pitch of 100 comes out as 80, with yaw and roll half a turn on.
    const plat::YawPitchRoll a = plat::YawPitchRollOf(o->GetRotation());
    const double values[9] = {p.x, p.y, p.z, a.yaw * DegreesPerRadian, a.pitch * DegreesPerRadian,
                              a.roll * DegreesPerRadian, s.x, s.y, s.z};
    return m_engine.toScriptValue(QByteArray(reinterpret_cast<const char*>(values), sizeof values));
}

QJSValue ScriptApi::placements(const QByteArray& ids)
{
    const std::vector<unsigned> list = Ids(ids);
    // One row is ten floats, so 3 ids need 120 bytes. The buffer starts uninitialized and relies
    // on GetPlacements to write each row, including those of unknown ids.
    QByteArray bytes(static_cast<qsizetype>(list.size() * 10 * sizeof(float)), Qt::Uninitialized);
    Map().GetPlacements(list, reinterpret_cast<float*>(bytes.data()));
    return m_engine.toScriptValue(bytes);
}

QJSValue ScriptApi::rotations(const QByteArray& ids)
{
    const std::vector<unsigned> list = Ids(ids);
    std::vector<float> placements(list.size() * 10);
    Map().GetPlacements(list, placements.data());
    QByteArray bytes(static_cast<qsizetype>(list.size() * 3 * sizeof(double)), Qt::Uninitialized);
    auto* out = reinterpret_cast<double*>(bytes.data());
    for (std::size_t i = 0; i < list.size(); ++i, out += 3)
    {
        // The quaternion follows the three position floats in its row of ten: for i = 2 it starts
        // at float 23.
        const float* q = &placements[i * 10 + 3];
        const plat::YawPitchRoll a = plat::YawPitchRollOf({q[0], q[1], q[2], q[3]});
        // NaN stays NaN for an id not in the map.
        out[0] = std::isnan(q[0]) ? q[0] : a.yaw * DegreesPerRadian;
        out[1] = std::isnan(q[0]) ? q[0] : a.pitch * DegreesPerRadian;
        // Without this test the roll would come out as 0: a NaN quaternion fails the pitch
        // comparison in YawPitchRollOf and so takes the branch that sets roll to 0.
        out[2] = std::isnan(q[0]) ? q[0] : a.roll * DegreesPerRadian;
    }
    return m_engine.toScriptValue(bytes);
}

QJSValue ScriptApi::texts(const QByteArray& ids)
{
    edit::ObjectValueTable table;
    Map().GetObjectValues(Ids(ids), table);
    QStringList names, kindKeys;
    names.reserve(static_cast<qsizetype>(table.names.size()));
    for (const std::string& n : table.names)
        names << QString::fromStdString(n);
    for (const std::string& k : table.kindKeys)
        kindKeys << QString::fromStdString(k);
    QJSValue out = m_engine.newObject();
    out.setProperty(QStringLiteral("names"), m_engine.toScriptValue(names));
    // The indices have the same 32-bit form as ids, so IdArray serves here too. With kinds 0, 1, 0
    // the first and third objects share kindKeys[0].
    out.setProperty(QStringLiteral("kinds"), IdArray(table.kinds));
    out.setProperty(QStringLiteral("kindKeys"), m_engine.toScriptValue(kindKeys));
    return out;
}

void ScriptApi::setPosition(double id, double x, double y, double z)
{
    // The numbers are checked before the object is looked up, so one wrong call raises one error.
    const std::optional<plat::Vector3> p = Position(x, y, z);
    if (!p)
        return;
    if (const auto o = Object(id))
        o->SetPosition(*p);
}

void ScriptApi::setRotation(double id, double yaw, double pitch, double roll)
{
    if (!std::isfinite(yaw) || !std::isfinite(pitch) || !std::isfinite(roll))
        return Throw(QStringLiteral("a rotation needs three finite angles"));
    // Angles needn't lie within one turn: a yaw of 450 gives the same rotation as 90, only with
    // the quaternion's signs reversed.
    if (const auto o = Object(id))
        o->SetRotation(plat::QuaternionRotationYawPitchRoll(static_cast<float>(yaw / DegreesPerRadian),
                                                            static_cast<float>(pitch / DegreesPerRadian),
                                                            static_cast<float>(roll / DegreesPerRadian)));
}

void ScriptApi::setScale(double id, double x, double y, double z)
{
    // The comparison is negated as a whole so that NaN is refused as well; the isfinite tests then
    // catch infinity.
    if (!(x > 0 && y > 0 && z > 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return Throw(QStringLiteral("a scale needs three finite numbers above 0"));
    if (const auto o = Object(id))
        o->SetScale({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

QJSValue ScriptApi::bounds(double id)
{
    plat::Vector3 min, max;
    // Object comes first, so the cast only sees a checked id. A missing object raises an error,
    // but an object without bounds gives undefined and no error.
    if (!Object(id) || !Map().GetObjectsBounds({static_cast<unsigned>(id)}, min, max))
        return {};
    QJSValue out = m_engine.newArray(6);
    const float values[6] = {min.x, min.y, min.z, max.x, max.y, max.z};
    for (quint32 i = 0; i < 6; ++i)
        out.setProperty(i, values[i]);
    return out;
}

double ScriptApi::createObject(const QString& kind)
{
    const ObjHandle<edit::ILibraryObject> libraryObject = FindLibraryObject(*Edit().GetLibrary(), kind.toStdString());
    if (!libraryObject)
    {
        Throw(QStringLiteral("no kind \"%1\" in the library").arg(kind));
        return 0;
    }
    // Created through the host, not the map, so that an editor around the scripts can hear of it.
    // An empty handle is reported as a full map.
    const ObjHandle<edit::IMapObject> object = m_host.CreateObject(libraryObject);
    if (!object)
    {
        Throw(QStringLiteral("the map holds no more objects"));
        return 0;
    }
    return object->GetId();
}

void ScriptApi::removeObject(double id)
{
    if (const auto o = Object(id))
        m_host.DeleteObject(o);
}

// The ids go on to the engine in a single call and are not checked here, so this method raises no
// error for an unknown one.
void ScriptApi::moveObjects(const QByteArray& ids, double x, double y, double z)
{
    const std::vector<unsigned> list = Ids(ids);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return Throw(QStringLiteral("an offset needs three finite numbers"));
    Map().TranslateObjects(list, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

double ScriptApi::layer(double id)
{
    // A missing object has already raised its error here; an object without a layer state gives 0
    // and no error.
    const auto state = Object(id) ? Map().GetLayers()->GetObjectState(static_cast<unsigned>(id)) : std::nullopt;
    return state ? state->layer : 0;
}

void ScriptApi::setLayer(double id, double layer)
{
    if (!Object(id))
        return;
    // Comparing with the layers that exist needs no cast of the script's number: 1.5 or NaN
    // matches none and falls through to the error.
    for (const edit::LayerInfo& l : Map().GetLayers()->GetLayers())
        if (l.id == layer)
            return Map().GetLayers()->SetObjectsLayer({static_cast<unsigned>(id)}, l.id);
    Throw(QStringLiteral("no layer %1 in the map").arg(layer));
}

bool ScriptApi::OwnFlag(double id, bool hidden)
{
    // By the object itself, not by its layer. Most objects are shown and
    // unlocked, which their state says at once; only the others need the
    // list of the objects flagged by themselves.
    const auto state = Object(id) ? Map().GetLayers()->GetObjectState(static_cast<unsigned>(id)) : std::nullopt;
    // An object in a hidden layer is not shown either, so it passes this test; the list below then
    // tells that it isn't hidden by itself.
    if (!state || (hidden ? state->shown : !state->locked))
        return false;
    const std::vector<unsigned> own =
        hidden ? Map().GetLayers()->GetHiddenObjects() : Map().GetLayers()->GetLockedObjects();
    // binary_search needs the list in ascending order, so this relies on the engine handing out
    // both lists sorted by id.
    return std::binary_search(own.begin(), own.end(), static_cast<unsigned>(id));
}

bool ScriptApi::hidden(double id)
{
    return OwnFlag(id, true);
}

void ScriptApi::setHidden(double id, bool hidden)
{
    if (Object(id))
        Map().GetLayers()->SetObjectsHidden({static_cast<unsigned>(id)}, hidden);
}

bool ScriptApi::locked(double id)
{
    return OwnFlag(id, false);
}

void ScriptApi::setLocked(double id, bool locked)
{
    if (Object(id))
        Map().GetLayers()->SetObjectsLocked({static_cast<unsigned>(id)}, locked);
}

// Property values are kept as text and turned into JavaScript values by their type. Object
// references become id numbers, strings and colours stay text, and a number that can't be parsed
// becomes 0.
QJSValue ScriptApi::properties(double id)
{
    if (!Object(id))
        return {};
    QJSValue out = m_engine.newObject();
    for (const edit::PropertyInfo& p : Map().GetProperties()->GetProperties(static_cast<unsigned>(id)))
    {
        const QString value = QString::fromStdString(p.value);
        const QString name = QString::fromStdString(p.name);
        switch (p.type)
        {
        case edit::PropertyType::Int:
        case edit::PropertyType::Float:
        case edit::PropertyType::Object: out.setProperty(name, value.toDouble()); break;
        case edit::PropertyType::Bool: out.setProperty(name, value == QLatin1String("true")); break;
        default: out.setProperty(name, value); break;
        }
    }
    return out;
}

QJSValue ScriptApi::propertyTypes(double id)
{
    if (!Object(id))
        return {};
    QJSValue out = m_engine.newObject();
    for (const edit::PropertyInfo& p : Map().GetProperties()->GetProperties(static_cast<unsigned>(id)))
        out.setProperty(QString::fromStdString(p.name), TypeName(p.type));
    return out;
}

// The type is settled first, then the value is passed on as text. A type given by name wins over
// the one the property already has. For a new property 5 makes an int, 5.5 a float and "5" a
// string, while a known float property stays a float when set to 5.
void ScriptApi::setProperty(double id, const QString& name, const QJSValue& value, const QString& typeName)
{
    if (!Object(id))
        return;
    edit::PropertyType type = edit::PropertyType::String;
    if (!typeName.isEmpty())
    {
        if (!ParseType(typeName, type))
            return Throw(QStringLiteral("\"%1\" is no property type (string, int, float, bool, colour, object)")
                             .arg(typeName));
    }
    else
    {
        // The type it has (or its kind declares), else the value's own.
        bool known = false;
        for (const edit::PropertyInfo& p : Map().GetProperties()->GetProperties(static_cast<unsigned>(id)))
            if (p.name == name.toStdString())
            {
                type = p.type;
                known = true;
            }
        if (!known && value.isBool())
            type = edit::PropertyType::Bool;
        else if (!known && value.isNumber())
            type = std::floor(value.toNumber()) == value.toNumber() ? edit::PropertyType::Int
                                                                    : edit::PropertyType::Float;
    }
    QString text = value.toString();
    if (value.isObject() && value.hasProperty(QStringLiteral("id")))
        text = value.property(QStringLiteral("id")).toString(); // an object for an object reference
    std::string why;
    // The engine has the last word on whether the text fits the type; on refusal, why holds the
    // reason that goes into the script's error.
    if (!Map().GetProperties()->SetProperty({static_cast<unsigned>(id)}, name.toStdString(), type,
                                            text.toStdString(), why))
        Throw(QStringLiteral("property \"%1\": %2").arg(name, QString::fromStdString(why)));
}

void ScriptApi::removeProperty(double id, const QString& name)
{
    if (Object(id))
        Map().GetProperties()->RemoveProperty({static_cast<unsigned>(id)}, name.toStdString());
}

QJSValue ScriptApi::layers()
{
    const std::vector<edit::LayerInfo> list = Map().GetLayers()->GetLayers();
    QJSValue out = m_engine.newArray(static_cast<uint>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        QJSValue l = m_engine.newObject();
        l.setProperty(QStringLiteral("id"), list[i].id);
        l.setProperty(QStringLiteral("name"), QString::fromStdString(list[i].name));
        // Padded with zeros to six hex digits, so a colour of 0xff reads "#0000ff".
        l.setProperty(QStringLiteral("colour"), QStringLiteral("#%1").arg(list[i].colour, 6, 16, QLatin1Char('0')));
        l.setProperty(QStringLiteral("hidden"), list[i].hidden);
        l.setProperty(QStringLiteral("locked"), list[i].locked);
        l.setProperty(QStringLiteral("objectCount"), list[i].objects);
        out.setProperty(static_cast<quint32>(i), l);
    }
    return out;
}

double ScriptApi::addLayer(const QString& name)
{
    // Trimming serves the test only: a name of blanks is refused, but an accepted name keeps its
    // outer spaces.
    if (name.trimmed().isEmpty())
    {
        Throw(QStringLiteral("a layer needs a name"));
        return 0;
    }
    return Map().GetLayers()->AddLayer(name.toStdString(), 0x8c8c8c);
}

QJSValue ScriptApi::kinds()
{
    QJSValue out = m_engine.newArray();
    quint32 i = 0;
    edit::ILibrary& library = *Edit().GetLibrary();
    // The callback collects instead of searching: it returns false for each object, so that no
    // match ends the walk early.
    FindInLibrary(library, [&](const ObjHandle<edit::ILibraryObject>& o) {
        QJSValue k = m_engine.newObject();
        k.setProperty(QStringLiteral("key"), QString::fromStdString(o->GetKey()));
        k.setProperty(QStringLiteral("name"), QString::fromStdString(o->GetName()));
        k.setProperty(QStringLiteral("group"), QString::fromStdString(Map().GetGroupName(o->GetMapGroup())));
        out.setProperty(i++, k);
        return false;
    });
    return out;
}

QJSValue ScriptApi::groups()
{
    QJSValue out = m_engine.newArray();
    // The place in the array is the engine's group number, the same number kinds() resolves to a
    // name.
    for (int g = 0; g < Map().GetGroupCount(); ++g)
        out.setProperty(static_cast<quint32>(g), QString::fromStdString(Map().GetGroupName(g)));
    return out;
}

bool ScriptApi::hasSelection()
{
    return m_host.HasSelection();
}

QJSValue ScriptApi::selection()
{
    // An error instead of an empty array lets a script tell a missing window from an empty
    // selection.
    if (!m_host.HasSelection())
    {
        Throw(QStringLiteral("there is no selection without the editor's window"));
        return {};
    }
    return IdArray(m_host.Selection());
}

void ScriptApi::select(const QByteArray& ids)
{
    if (!m_host.HasSelection())
        return Throw(QStringLiteral("there is no selection without the editor's window"));
    std::vector<unsigned> list = Ids(ids);
    // All ids are checked before Select is called, so one unknown id leaves the selection as it
    // was. An empty buffer passes and hands over an empty list.
    for (unsigned id : list)
        if (!Map().GetObjectById(id))
            return Throw(QStringLiteral("no object %1 in the map").arg(id));
    m_host.Select(std::move(list));
}

void ScriptApi::print(const QString& text, bool error)
{
    m_host.Print(text, error);
}

} // namespace vel::script
