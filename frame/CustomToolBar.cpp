/*
 * Keeps a toolbar's contents as a list of command ids, with 0 for a separator. SetCommands and
 * drops both end in AddCommand, which turns an id into an action through m_findCommand, and
 * Commands reads the list back from the actions' data. The Customize drop-down is made first and
 * stays out of that list.
 */
#include "frame/CustomToolBar.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

CustomToolBar::CustomToolBar(const QString& caption, const QString& objectName,
                             std::function<QAction*(UINT)> findCommand, std::function<void()> customize,
                             QWidget* parent)
    : QToolBar(caption, parent), m_findCommand(std::move(findCommand))
{
    setObjectName(objectName);
    setAcceptDrops(true);
    // The drop-down at the end: "Customize...".
    auto* button = new QToolButton(this);
    button->setText(QStringLiteral("\u25BE"));
    button->setToolTip(tr("Customize..."));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    QAction* open = menu->addAction(tr("Customize..."));
    connect(open, &QAction::triggered, this, [customize] { customize(); });
    button->setMenu(menu);
    m_customize = addWidget(button);
}

std::vector<UINT> CustomToolBar::Commands() const
{
    std::vector<UINT> ids;
    for (QAction* a : actions())
    {
        if (a == m_customize)
            continue;
        // An action from m_findCommand must carry its id in data(), or it would read back here as
        // 0, a separator.
        ids.push_back(a->isSeparator() ? 0 : a->data().toUInt());
    }
    return ids;
}

void CustomToolBar::SetCommands(const std::vector<UINT>& ids)
{
    for (QAction* a : actions())
    {
        if (a != m_customize)
            removeAction(a);
    }
    for (UINT id : ids)
        AddCommand(id);
}

void CustomToolBar::AddCommand(UINT id, QAction* before)
{
    if (!before)
        before = m_customize;
    if (id == 0)
    {
        insertSeparator(before);
        return;
    }
    // An id without an action is passed over silently. Qt first takes out an action the bar
    // already holds, so adding it again moves the button.
    if (QAction* action = m_findCommand(id))
        insertAction(before, action);
}

void CustomToolBar::RemoveButton(int index)
{
    const QList<QAction*> list = actions();
    if (index >= 0 && index < list.size() && list[index] != m_customize)
        removeAction(list[index]);
}

void CustomToolBar::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(CommandMime))
        event->acceptProposedAction();
}

void CustomToolBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(CommandMime))
        event->acceptProposedAction();
}

void CustomToolBar::dropEvent(QDropEvent* event)
{
    bool ok = false;
    const UINT id = QString::fromUtf8(event->mimeData()->data(CommandMime)).toUInt(&ok);
    if (!ok)
        return;
    // Over empty space actionAt gives null, and AddCommand then inserts before the drop-down.
    AddCommand(id, actionAt(event->position().toPoint()));
    event->acceptProposedAction();
}
