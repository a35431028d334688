// The main frame's commands that place the selection precisely: nudges by
// key, Align, Distribute and Drop to Surface.
#include <QApplication>
#include <QMenu>
#include <QStatusBar>

#include "app/MapEditorDoc.h"
#include "app/QtStrings.h"
#include "engine/Engine.h"
#include "frame/CommandIds.h"
#include "frame/KeyRepeatWatch.h"
#include "frame/MainFrame.h"

using vel::edit::Arrangement;

// Registers the commands with their handlers, puts the same actions into the Edit menu and enables
// them by the size of the selection. AddArrangeCommands creates the actions that the other methods
// look up by id, so it comes first. The Align and Distribute ids are computed from axis and edge,
// and the loops here must agree with the order in CommandIds.h. The handlers ask for the editable
// document when they are triggered, do nothing without one, and show a refusal in the status bar.
void CMainFrame::AddArrangeCommands()
{
    m_keyRepeat = new KeyRepeatWatch(this);
    // The filter sits on the application, so key events reach it whichever widget has the focus.
    // The nudge handlers pass its answer on to NudgeSelection.
    qApp->installEventFilter(m_keyRepeat);
    // The arrows alone stay the camera's; with Alt they move the selection.
    const struct
    {
        UINT id;
        const char* text;
        Qt::Key key;
        CMapEditorDoc::Nudge direction;
    } nudges[] = {
        {cmd::EditNudgeLeft, QT_TR_NOOP("Nudge &Left"), Qt::Key_Left, CMapEditorDoc::Nudge::Left},
        {cmd::EditNudgeRight, QT_TR_NOOP("Nudge &Right"), Qt::Key_Right, CMapEditorDoc::Nudge::Right},
        {cmd::EditNudgeForward, QT_TR_NOOP("Nudge &Forward"), Qt::Key_Up, CMapEditorDoc::Nudge::Forward},
        {cmd::EditNudgeBack, QT_TR_NOOP("Nudge &Back"), Qt::Key_Down, CMapEditorDoc::Nudge::Back},
        {cmd::EditNudgeUp, QT_TR_NOOP("Nudge &Up"), Qt::Key_PageUp, CMapEditorDoc::Nudge::Up},
        {cmd::EditNudgeDown, QT_TR_NOOP("Nudge &Down"), Qt::Key_PageDown, CMapEditorDoc::Nudge::Down},
    };
    for (const auto& n : nudges)
    {
        // Copied for the lambda, because the table is a local that is gone by the time a key is
        // pressed.
        const CMapEditorDoc::Nudge direction = n.direction;
        connect(AddCommand(n.id, tr(n.text), QString(), {QKeySequence(Qt::ALT | n.key)}), &QAction::triggered, this,
                [this, direction] {
                    CMapEditorDoc* doc = EditableDoc();
                    if (doc && !doc->NudgeSelection(direction, m_keyRepeat->LastWasRepeat()))
                        statusBar()->showMessage(tr("Nothing is selected to nudge"), 5000);
                });
    }
    const char* const edges[] = {QT_TR_NOOP("Align Min %1"), QT_TR_NOOP("Align Centre %1"), QT_TR_NOOP("Align Max %1")};
    // Must stay in the order of `edges`: one index picks both the text and the arrangement.
    const Arrangement aligns[] = {Arrangement::AlignMin, Arrangement::AlignCentre, Arrangement::AlignMax};
    for (int axis = 0; axis < 3; ++axis)
    {
        const QString name = QStringLiteral("XYZ").mid(axis, 1);
        // Three ids per axis: Align Max Y has axis 1 and edge 2, so its id is EditAlignFirst + 5,
        // which is 32841.
        for (int edge = 0; edge < 3; ++edge)
            AddArrangeCommand(cmd::EditAlignFirst + static_cast<UINT>(axis * 3 + edge), tr(edges[edge]).arg(name),
                              {}, aligns[edge], axis);
        AddArrangeCommand(cmd::EditDistributeFirst + static_cast<UINT>(axis), tr("Distribute %1").arg(name), {},
                          Arrangement::Distribute, axis);
    }
    AddArrangeCommand(cmd::EditDropToSurface, tr("Drop to &Surface"), QKeySequence(Qt::Key_End),
                      Arrangement::DropToSurface, 0);
}

void CMainFrame::AddArrangeCommand(UINT id, const QString& text, const QKeySequence& key, Arrangement how, int axis)
{
    // The step is named as the command reads ("Align Min X").
    const std::string stepName = ToStdString(QString(text).remove(QLatin1Char('&')));
    // An empty `key` becomes an empty list, so the command gets no shortcut. The step name is
    // captured by value because it has to outlive this call.
    connect(AddCommand(id, text, QString(), key.isEmpty() ? QList<QKeySequence>{} : QList<QKeySequence>{key}),
            &QAction::triggered, this, [this, how, axis, stepName] {
                CMapEditorDoc* doc = EditableDoc();
                std::string why;
                if (doc && !doc->ArrangeSelection(how, axis, stepName, why))
                    statusBar()->showMessage(ToCString(why), 5000);
            });
}

void CMainFrame::AddArrangeMenus(QMenu* edit)
{
    QMenu* align = edit->addMenu(tr("Ali&gn"));
    align->setObjectName(QStringLiteral("menu-align"));
    for (UINT axis = 0; axis < 3; ++axis)
    {
        // Separates the axes from each other, with no line above the first group.
        if (axis > 0)
            align->addSeparator();
        for (UINT edge = 0; edge < 3; ++edge)
            align->addAction(Command(cmd::EditAlignFirst + axis * 3 + edge));
    }
    QMenu* distribute = edit->addMenu(tr("Dis&tribute"));
    distribute->setObjectName(QStringLiteral("menu-distribute"));
    for (UINT axis = 0; axis < 3; ++axis)
        distribute->addAction(Command(cmd::EditDistributeFirst + axis));
    edit->addAction(Command(cmd::EditDropToSurface));
    QMenu* nudge = edit->addMenu(tr("N&udge"));
    nudge->setObjectName(QStringLiteral("menu-nudge"));
    // Relies on the nudge ids being consecutive, 32830 to 32835; their order is also the order in
    // the menu.
    for (UINT id = cmd::EditNudgeLeft; id <= cmd::EditNudgeDown; ++id)
        nudge->addAction(Command(id));
}

// Without an editable document the count is 0 and everything here is disabled. With two objects
// selected, Align and Drop to Surface are enabled and Distribute is not. The nudges are not
// touched here: their handler reports an empty selection instead.
void CMainFrame::UpdateArrangeCommands()
{
    CMapEditorDoc* doc = EditableDoc();
    const std::size_t selected = doc ? doc->GetSelectedIds().size() : 0;
    // Nine ids: three edges on each of three axes.
    for (UINT id = cmd::EditAlignFirst; id < cmd::EditAlignFirst + 9; ++id)
        Command(id)->setEnabled(selected >= 2);
    for (UINT id = cmd::EditDistributeFirst; id < cmd::EditDistributeFirst + 3; ++id)
        Command(id)->setEnabled(selected >= 3);
    Command(cmd::EditDropToSurface)->setEnabled(selected >= 1);
}
