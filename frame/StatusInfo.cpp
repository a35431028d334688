/*
 * Turns the state of the document, its world and the 3D view into the texts of seven status bar
 * panes. Update works out each text anew and hands it to Set, which touches a label only when its
 * text differs and hides a pane that has nothing to say. The labels are the only store: the text
 * getters read them back, so their answers are as old as the last Update that found a world.
 */
#include "frame/StatusInfo.h"

#include <QLabel>
#include <cmath>
#include <QStatusBar>

#include "app/MapEditorDoc.h"
#include "app/MapEditorView.h"
#include "app/QtStrings.h"
#include "engine/Assemblies.h"
#include "engine/Engine.h"

namespace
{

QLabel* AddLabel(QStatusBar* bar, const char* name)
{
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    // Sunken panes, so that neighbouring texts ("2 objects", "2000
    // objects, ...") read as separate fields.
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setContentsMargins(4, 0, 4, 0);
    // Permanent widgets stay visible while the bar shows a temporary message, and they line up in
    // the order they are added.
    bar->addPermanentWidget(label);
    label->hide(); // shown once it has something to say
    return label;
}

} // namespace

// Members are initialised in the order the class declares them, so that order decides how the
// panes stand from left to right.
StatusInfo::StatusInfo(QStatusBar* bar)
    : m_position(AddLabel(bar, "status-position")), m_selection(AddLabel(bar, "status-selection")),
      m_counts(AddLabel(bar, "status-counts")), m_tool(AddLabel(bar, "status-tool")), m_grid(AddLabel(bar, "status-grid")),
      m_fly(AddLabel(bar, "status-fly")), m_measure(AddLabel(bar, "status-measure"))
{
}

void StatusInfo::Set(QLabel* label, const QString& text)
{
    // A new label is empty and hidden, so returning early here still keeps the rule that a pane is
    // visible exactly when it has text.
    if (label->text() == text)
        return;
    label->setText(text);
    label->setVisible(!text.isEmpty()); // no empty pane
}

// With no document or world the panes keep their last texts. A null view only empties the
// position.
void StatusInfo::Update(CMapEditorDoc* doc, CMapEditorView* view)
{
    vel::game::IWorld* world = doc ? doc->GetWorld() : nullptr;
    if (!world)
        return;
    // Stays empty, which hides the pane, when the mouse is outside the view or no ground point is
    // found under it.
    QString position;
    CPoint mouse;
    plat::Vector3 ground{};
    if (view && view->MouseInView(mouse) &&
        world->GetEdit()->GetMap()->GroundPoint(POINT{mouse.x, mouse.y}, ground))
        position = QObject::tr("X %1  Y %2  Z %3")
                       .arg(ground.x, 0, 'f', 2)
                       .arg(ground.y, 0, 'f', 2)
                       .arg(ground.z, 0, 'f', 2);
    Set(m_position, position);

    // Several objects give a count, a single one its name. An open group wraps either: three
    // objects picked inside "Wall" read "In Wall: 3 objects". Both parts go in through one arg
    // call, so a "%2" in the group's name is not taken for a placeholder.
    const std::vector<unsigned>& ids = doc->GetSelectedIds();
    QString selection;
    if (ids.size() > 1)
        selection = QObject::tr("%n objects", nullptr, static_cast<int>(ids.size()));
    else if (const ObjHandle<vel::edit::IMapObject> o = doc->GetSelection())
        selection = ToCString(o->GetName());
    // Inside an open group, clicks pick its members: the bar says where.
    if (const unsigned open = doc->GetOpenAssembly())
        if (const auto group = doc->Assemblies()->GetAssembly(open))
            selection = QObject::tr("In %1: %2").arg(ToCString(group->name), selection);
    Set(m_selection, selection);

    vel::edit::IMap* map = world->GetEdit()->GetMap();
    QString counts = QObject::tr("%1 objects, %2 waypoints, %3 paths")
                         .arg(map->GetTotalObjectCount())
                         .arg(map->GetTrace()->GetWayPointCount())
                         .arg(map->GetTrace()->GetPathCount());
    if (const unsigned hidden = doc->GetHiddenCount())
        counts += QObject::tr(", %1 hidden").arg(hidden);
    Set(m_counts, counts);

    // Indexed by the document's edit mode, so the order must follow the mode numbers. The names
    // are only marked for translation here; tr looks them up at each use.
    static const char* const tools[] = {QT_TRANSLATE_NOOP("QObject", "Select"), QT_TRANSLATE_NOOP("QObject", "Place"),
                                         QT_TRANSLATE_NOOP("QObject", "Move"), QT_TRANSLATE_NOOP("QObject", "Rotate"),
                                         QT_TRANSLATE_NOOP("QObject", "Scale")};
    // A mode outside 0 to 4 hides the pane; a sixth name needs this bound raised too.
    const int mode = doc->GetEditMode();
    Set(m_tool, mode >= 0 && mode < 5 ? QObject::tr(tools[mode]) : QString());
    Set(m_grid, QObject::tr("Grid %1").arg(world->GetEdit()->GetManipulator()->GetGridStep(), 0, 'g', 4));

    Set(m_measure, MeasureOf(*doc));

    vel::game::ICamera* camera = world->GetCamera();
    Set(m_fly, camera->IsFlying() ? QObject::tr("Fly speed %1 units/s").arg(camera->GetFlySpeed(), 0, 'g', 3) : QString());
}

// Needs a document with a world, which Update has checked. A drag in progress wins over the
// distance between two objects.
QString StatusInfo::MeasureOf(CMapEditorDoc& doc)
{
    vel::edit::IEdit* edit = doc.GetWorld()->GetEdit();
    plat::Vector3 moved{};
    if (edit->GetManipulator()->GetDragOffset(moved))
    {
        // Straight-line length of the offset: (3, 4, 0) gives "Moved 5.00 (3.00, 4.00, 0.00)".
        const float length = std::sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z);
        return QObject::tr("Moved %1 (%2, %3, %4)")
            .arg(length, 0, 'f', 2)
            .arg(moved.x, 0, 'f', 2)
            .arg(moved.y, 0, 'f', 2)
            .arg(moved.z, 0, 'f', 2);
    }
    const std::vector<unsigned>& ids = doc.GetSelectedIds();
    if (ids.size() != 2)
        return QString();
    // An id may no longer lead to an object; the pane is then empty.
    const ObjHandle<vel::edit::IMapObject> a = edit->GetMap()->GetObjectById(ids[0]);
    const ObjHandle<vel::edit::IMapObject> b = edit->GetMap()->GetObjectById(ids[1]);
    if (!a || !b)
        return QString();
    // Measured between the objects' positions, not their surfaces.
    const plat::Vector3 p = a->GetPosition(), q = b->GetPosition();
    const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    return QObject::tr("Distance %1").arg(std::sqrt(dx * dx + dy * dy + dz * dz), 0, 'f', 2);
}

QString StatusInfo::MeasureText() const
{
    return m_measure->text();
}

QString StatusInfo::FlyText() const
{
    return m_fly->text();
}

QString StatusInfo::PositionText() const
{
    return m_position->text();
}

QString StatusInfo::SelectionText() const
{
    return m_selection->text();
}

QString StatusInfo::CountsText() const
{
    return m_counts->text();
}

QString StatusInfo::ToolText() const
{
    return m_tool->text();
}

// Empty only until the first Update with a world, since the grid step is shown whatever its value.
QString StatusInfo::GridText() const
{
    return m_grid->text();
}
