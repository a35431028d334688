/*
 * Lets the user edit the main frame's toolbars and shortcuts, each change taking effect at once,
 * so there is only a Close button. A row in the toolbar list or the target box is an index into
 * ToolBars(), so FillToolBars must run after a bar is added, renamed or removed. Commands travel
 * as ids kept in Qt::UserRole, and the frame turns them back into actions. The public methods make
 * a change and then refill the lists that show it; buttons such as New and Assign call them.
 */
#include "frame/CustomizeDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "frame/CustomToolBar.h"
#include "frame/MainFrame.h"

namespace
{

// Turns menu text into a plain label: "&Open\tCtrl+O" becomes "Open", as each ampersand goes and
// everything from the first tab on is cut.
QString PlainText(const QAction* action)
{
    QString text = action->text();
    text.remove(QLatin1Char('&'));
    return text.section(QLatin1Char('\t'), 0, 0);
}

// Commands dragged from here drop onto toolbars.
class CommandList : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        // Only the first item is sent, its id as decimal text: 57 travels as "57", which the
        // toolbar's dropEvent parses with toUInt. With no items the format stays absent and the
        // toolbar does not accept the drag.
        auto* data = new QMimeData;
        if (!items.isEmpty())
            data->setData(CustomToolBar::CommandMime, QByteArray::number(items.first()->data(Qt::UserRole).toUInt()));
        return data;
    }
    QStringList mimeTypes() const override { return {QString::fromLatin1(CustomToolBar::CommandMime)}; }
};

void FillCommands(QListWidget* list, CMainFrame* frame)
{
    list->clear();
    for (UINT id : frame->CommandIds())
    {
        QAction* action = frame->Command(id);
        auto* item = new QListWidgetItem(action->icon(), PlainText(action), list);
        item->setData(Qt::UserRole, id);
    }
}

} // namespace

CustomizeDialog::CustomizeDialog(CMainFrame* frame) : QDialog(frame), m_frame(frame)
{
    setWindowTitle(tr("Customize"));
    setObjectName(QStringLiteral("CustomizeDialog"));
    auto* tabs = new QTabWidget(this);
    tabs->addTab(MakeToolBarsPage(), tr("&Toolbars"));
    tabs->addTab(MakeCommandsPage(), tr("&Commands"));
    tabs->addTab(MakeKeyboardPage(), tr("&Keyboard"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(close);
    resize(520, 420);
    // Must follow the making of the pages: it fills m_target on the Commands page as well as the
    // toolbar list.
    FillToolBars();
}

QWidget* CustomizeDialog::MakeToolBarsPage()
{
    auto* page = new QWidget;
    m_toolBars = new QListWidget(page);
    m_toolBars->setObjectName(QStringLiteral("toolBars"));
    m_buttons = new QListWidget(page);
    m_buttons->setObjectName(QStringLiteral("buttons"));
    m_name = new QLineEdit(page);
    m_name->setPlaceholderText(tr("Toolbar name"));
    auto* create = new QPushButton(tr("&New"), page);
    auto* rename = new QPushButton(tr("&Rename"), page);
    auto* remove = new QPushButton(tr("&Delete"), page);
    auto* removeButton = new QPushButton(tr("Remove &button"), page);
    // A click on a check box arrives here as itemChanged. The item's row picks the bar, so the
    // list must keep the order of ToolBars().
    connect(m_toolBars, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (auto* bar = m_frame->ToolBars().at(static_cast<std::size_t>(m_toolBars->row(item))))
            bar->setVisible(item->checkState() == Qt::Checked);
    });
    connect(m_toolBars, &QListWidget::currentRowChanged, this, [this] { FillButtons(); });
    connect(create, &QPushButton::clicked, this, [this] { NewToolBar(m_name->text()); });
    connect(rename, &QPushButton::clicked, this, [this] { RenameToolBar(SelectedToolBar(), m_name->text()); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteToolBar(SelectedToolBar()); });
    connect(removeButton, &QPushButton::clicked, this, [this] {
        if (CustomToolBar* bar = SelectedToolBar())
        {
            // Only real buttons are listed; find the n-th of them among the bar's actions.
            const int wanted = m_buttons->currentRow();
            // Starts at -1 so that the first action counted is 0. With no row selected wanted is
            // -1 too, which ++seen never equals, so nothing is removed.
            int seen = -1;
            const QList<QAction*> actions = bar->actions();
            for (int i = 0; i < actions.size(); ++i)
            {
                if (actions[i] != bar->CustomizeButton() && ++seen == wanted)
                {
                    bar->RemoveButton(i);
                    break;
                }
            }
            FillButtons();
        }
    });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_name);
    buttons->addWidget(create);
    buttons->addWidget(rename);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(removeButton);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(m_toolBars);
    layout->addWidget(m_buttons);
    layout->addLayout(buttons);
    return page;
}

QWidget* CustomizeDialog::MakeCommandsPage()
{
    auto* page = new QWidget;
    m_commands = new CommandList(page);
    m_commands->setObjectName(QStringLiteral("commands"));
    m_commands->setDragEnabled(true);
    m_commands->setDragDropMode(QAbstractItemView::DragOnly);
    FillCommands(m_commands, m_frame);
    m_target = new QComboBox(page);
    auto* add = new QPushButton(tr("&Add to toolbar"), page);
    connect(add, &QPushButton::clicked, this, [this] {
        const auto bars = m_frame->ToolBars();
        const int index = m_target->currentIndex();
        if (index >= 0 && index < static_cast<int>(bars.size()))
            AddToToolBar(bars[static_cast<std::size_t>(index)], SelectedCommand(m_commands));
    });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Drag a command onto a toolbar, or choose a toolbar and add it:"), page));
    layout->addWidget(m_commands);
    auto* row = new QHBoxLayout;
    row->addWidget(m_target, 1);
    row->addWidget(add);
    layout->addLayout(row);
    return page;
}

QWidget* CustomizeDialog::MakeKeyboardPage()
{
    auto* page = new QWidget;
    m_keyCommands = new QTreeWidget(page);
    m_keyCommands->setObjectName(QStringLiteral("keyCommands"));
    m_keyCommands->setRootIsDecorated(false);
    m_keyCommands->setHeaderLabels({tr("Command"), tr("Keys")});
    FillKeyCommands();
    m_keys = new QKeySequenceEdit(page);
    m_keyNote = new QLabel(page);
    auto* assign = new QPushButton(tr("A&ssign"), page);
    auto* clear = new QPushButton(tr("Re&move"), page);
    // Connected only after m_keys and m_keyNote exist, since the handler uses both; the first
    // FillKeyCommands above therefore runs without it.
    connect(m_keyCommands, &QTreeWidget::currentItemChanged, this, [this] {
        if (QAction* a = m_frame->Command(SelectedKeyCommand()))
            m_keys->setKeySequence(a->shortcut());
        m_keyNote->clear();
    });
    connect(assign, &QPushButton::clicked, this,
            [this] { AssignShortcut(SelectedKeyCommand(), m_keys->keySequence()); });
    connect(clear, &QPushButton::clicked, this, [this] { AssignShortcut(SelectedKeyCommand(), {}); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_keyCommands);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Shortcut:"), page));
    row->addWidget(m_keys, 1);
    row->addWidget(assign);
    row->addWidget(clear);
    layout->addLayout(row);
    layout->addWidget(m_keyNote);
    return page;
}

void CustomizeDialog::FillToolBars()
{
    // Without the block, setting each check state would emit itemChanged and run setVisible on the
    // bars while the list is half built. The row change is silenced too, so FillButtons is called
    // by hand at the end.
    const QSignalBlocker block(m_toolBars);
    const int row = m_toolBars->currentRow();
    m_toolBars->clear();
    m_target->clear();
    for (CustomToolBar* bar : m_frame->ToolBars())
    {
        auto* item = new QListWidgetItem(bar->windowTitle(), m_toolBars);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // isHidden() tells the bar's own state; isVisible() would also be false while the frame
        // itself is not shown.
        item->setCheckState(bar->isHidden() ? Qt::Unchecked : Qt::Checked);
        m_target->addItem(bar->windowTitle());
    }
    // Keeps the selection near where it was: if row 3 was the last of four and its bar is deleted,
    // clamp(3, 0, 2) selects row 2. The first fill turns -1 into 0.
    m_toolBars->setCurrentRow(std::clamp(row, 0, m_toolBars->count() - 1));
    FillButtons();
}

void CustomizeDialog::FillButtons()
{
    m_buttons->clear();
    CustomToolBar* bar = SelectedToolBar();
    if (!bar)
        return;
    // Separators get a row too, so row n here is entry n of Commands(), which the Remove button's
    // handler counts on.
    for (UINT id : bar->Commands())
    {
        QAction* a = id ? m_frame->Command(id) : nullptr;
        new QListWidgetItem(a ? a->icon() : QIcon(), a ? PlainText(a) : tr("(separator)"), m_buttons);
    }
}

CustomToolBar* CustomizeDialog::SelectedToolBar() const
{
    const auto bars = m_frame->ToolBars();
    const int row = m_toolBars->currentRow();
    return row >= 0 && row < static_cast<int>(bars.size()) ? bars[static_cast<std::size_t>(row)] : nullptr;
}

UINT CustomizeDialog::SelectedCommand(QListWidget* list) const
{
    const QListWidgetItem* item = list->currentItem();
    return item ? item->data(Qt::UserRole).toUInt() : 0;
}

CustomToolBar* CustomizeDialog::NewToolBar(const QString& name)
{
    // A blank name gets a number from the count of bars before this one is made: with three bars
    // it becomes "Custom 2".
    const QString caption = name.trimmed().isEmpty() ? tr("Custom %1").arg(m_frame->ToolBars().size() - 1) : name.trimmed();
    CustomToolBar* bar = m_frame->OnToolbarCreateNew(caption);
    bar->show();
    FillToolBars();
    // Takes the new bar to be the last in ToolBars(). The blocker in FillToolBars is gone by now,
    // so a row change refills the buttons.
    m_toolBars->setCurrentRow(m_toolBars->count() - 1);
    return bar;
}

void CustomizeDialog::RenameToolBar(CustomToolBar* bar, const QString& name)
{
    if (!bar || !m_frame->IsUserToolBar(bar) || name.trimmed().isEmpty())
        return;
    // Only the caption changes. The object name, under which SaveLayout keeps the bar's commands,
    // stays the same.
    bar->setWindowTitle(name.trimmed());
    FillToolBars();
}

void CustomizeDialog::DeleteToolBar(CustomToolBar* bar)
{
    if (!bar || !m_frame->IsUserToolBar(bar))
        return;
    m_frame->DeleteUserToolbar(bar);
    FillToolBars();
}

void CustomizeDialog::AddToToolBar(CustomToolBar* bar, UINT id)
{
    if (!bar || !m_frame->Command(id))
        return;
    bar->AddCommand(id);
    // Refills for the selected bar, which need not be the one that got the command.
    FillButtons();
}

void CustomizeDialog::AssignShortcut(UINT id, const QKeySequence& keys)
{
    QAction* action = m_frame->Command(id);
    if (!action)
        return;
    m_keyNote->clear();
    if (!keys.isEmpty())
    {
        for (UINT other : m_frame->CommandIds())
        {
            QAction* a = m_frame->Command(other);
            QList<QKeySequence> held = a->shortcuts();
            // Only the exact sequence is taken away: a command with Ctrl+Y and Ctrl+Shift+Z that
            // loses Ctrl+Y keeps the other. Qt treats a key shared by two active actions as
            // ambiguous and triggers neither, so other holders give it up first.
            if (other != id && held.removeAll(keys) > 0)
            {
                a->setShortcuts(held);
                m_keyNote->setText(tr("%1 was taken from \"%2\".").arg(keys.toString(QKeySequence::NativeText), PlainText(a)));
            }
        }
    }
    // Replaces the command's whole list of keys, so earlier alternatives go too; an empty sequence
    // leaves it with none.
    action->setShortcut(keys);
    FillKeyCommands();
}

void CustomizeDialog::FillKeyCommands()
{
    // Read before clear(), which drops the current item; the id then finds the matching new item
    // below.
    const UINT selected = SelectedKeyCommand();
    m_keyCommands->clear();
    for (UINT id : m_frame->CommandIds())
    {
        QAction* action = m_frame->Command(id);
        QStringList keys;
        for (const QKeySequence& k : action->shortcuts())
            keys << k.toString(QKeySequence::NativeText);
        auto* item = new QTreeWidgetItem(m_keyCommands, {PlainText(action), keys.join(QStringLiteral(", "))});
        item->setIcon(0, action->icon());
        item->setData(0, Qt::UserRole, id);
        if (id == selected)
            m_keyCommands->setCurrentItem(item);
    }
    m_keyCommands->resizeColumnToContents(0);
}

// Gives 0 when nothing is selected, the value toolbars use for a separator rather than a command.
UINT CustomizeDialog::SelectedKeyCommand() const
{
    const QTreeWidgetItem* item = m_keyCommands ? m_keyCommands->currentItem() : nullptr;
    return item ? item->data(0, Qt::UserRole).toUInt() : 0;
}
