/*
 * Lists the conflicts a merge left in the open map and lets the user settle them for one side or
 * the other. The document holds the conflicts: its notices lead to Refill, which copies them into
 * the tree and into m_shown. A row's position in the tree is also the conflict's number in the
 * document, so selections travel back as plain row numbers through ChosenRows to Take and
 * ShowChosen. That holds only while the tree keeps the order in which GetConflicts returned the
 * rows.
 */
#include "panes/ConflictsPane.h"

#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/MapDocObserver.h"
#include "app/MapEditorDoc.h"
#include "app/QtStrings.h"

// Passes the document's notices on to the pane. It keeps a reference to the pane, which owns it
// and unregisters it before it goes.
class CConflictsPane::DocEvents final : public MapDocObserver
{
public:
    explicit DocEvents(CConflictsPane& pane) : m_pane(pane) {}
    void OnConflictsChanged() override { m_pane.Refill(); }
    void OnMapOpened() override
    {
        // Another map: what was settled in the last one is no news.
        m_pane.m_shown.clear();
        // Emptied by hand because Refill rebuilds only when the conflicts differ from m_shown.
        // With m_shown just cleared, a new map without conflicts would compare equal and the old
        // map's rows would stay.
        m_pane.m_tree->clear();
        // Without this reset, a map that never had conflicts would get the "No conflicts left"
        // text meant for a finished merge.
        m_pane.m_hadConflicts = false;
        m_pane.Refill();
        // A map a merge left conflicted: the pane comes forward.
        if (!m_pane.m_shown.empty())
        {
            m_pane.show();
            m_pane.BringForward();
            // A map named at start opens before the window shows, where
            // raising a tab does not hold: again once the window is up.
            if (!m_pane.window()->isVisible())
            {
                m_pane.m_raiseWhenShown = true;
                // The pane's eventFilter waits there for the window's Show event and takes the
                // filter off again.
                m_pane.window()->installEventFilter(&m_pane);
            }
        }
    }

private:
    CConflictsPane& m_pane;
};

// The label, toolbar and tree are made without a parent; the layout and setWidget hand them to the
// dock, which then deletes them. The document is kept by reference and must outlive the pane, as
// the destructor still calls it.
CConflictsPane::CConflictsPane(CMapEditorDoc& doc, QWidget* parent)
    : QDockWidget(tr("Conflicts"), parent), m_doc(doc), m_summary(new QLabel), m_toolBar(new QToolBar),
      m_tree(new QTreeWidget), m_events(std::make_unique<DocEvents>(*this))
{
    setObjectName(QStringLiteral("pane-conflicts"));
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_toolBar->setObjectName(QStringLiteral("conflicts-toolbar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_summary->setObjectName(QStringLiteral("conflicts-summary"));
    m_summary->setWordWrap(true);
    m_summary->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_summary);
    layout->addWidget(m_tree);
    setWidget(body);

    m_tree->setObjectName(QStringLiteral("conflicts-tree"));
    m_tree->setColumnCount(5);
    m_tree->setHeaderLabels({tr("Item"), tr("Field"), tr("Base"), tr("Ours"), tr("Theirs")});
    m_tree->setRootIsDecorated(false);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Selecting only moves the ghost, while a double click also frames the object. Refill raises
    // m_filling so that clearing and adding rows does not call back into the document halfway
    // through.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_filling)
            ShowChosen(false);
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { ShowChosen(true); });

    const auto add = [this](const QString& text, const QString& name, const QString& tip, auto act) {
        QAction* action = m_toolBar->addAction(text);
        action->setObjectName(name);
        action->setToolTip(tip);
        connect(action, &QAction::triggered, this, act);
        return action;
    };
    // The arguments of Take are (theirs, all): the first pair of buttons works on the selected
    // rows, the second on every row.
    add(tr("Take Ours"), QStringLiteral("conflict-take-ours"), tr("Keep our value for the chosen conflicts"),
        [this] { Take(false, false); });
    add(tr("Take Theirs"), QStringLiteral("conflict-take-theirs"), tr("Take their value for the chosen conflicts"),
        [this] { Take(true, false); });
    m_toolBar->addSeparator();
    add(tr("All Ours"), QStringLiteral("conflict-take-all-ours"), tr("Keep our value for every conflict"),
        [this] { Take(false, true); });
    add(tr("All Theirs"), QStringLiteral("conflict-take-all-theirs"), tr("Take their value for every conflict"),
        [this] { Take(true, true); });
    m_toolBar->addSeparator();
    add(tr("Show in View"), QStringLiteral("conflict-show"), tr("Select the chosen conflict's object and frame it"),
        [this] { ShowChosen(true); });

    // Registered last, when the widgets that Refill writes to are complete. The Refill that
    // follows picks up conflicts the document had before the pane was listening.
    m_doc.AddObserver(m_events.get());
    Refill();
}

CConflictsPane::~CConflictsPane()
{
    // Must come before m_events is destroyed, as the document was given only a plain pointer to
    // it.
    m_doc.RemoveObserver(m_events.get());
}

bool CConflictsPane::eventFilter(QObject* watched, QEvent* event)
{
    if (m_raiseWhenShown && watched == window() && event->type() == QEvent::Show)
    {
        m_raiseWhenShown = false;
        window()->removeEventFilter(this);
        // The filter sees the Show event before the window has handled it, so raising waits for
        // the next turn of the event loop.
        QTimer::singleShot(0, this, [this] { BringForward(); });
    }
    return QDockWidget::eventFilter(watched, event);
}

void CConflictsPane::BringForward()
{
    // A dock's tab comes forward when the dock rises to the top of its
    // siblings; raise() alone does nothing for one that is already there.
    lower();
    raise();
}

QString CConflictsPane::Summary() const
{
    return m_summary->text();
}

void CConflictsPane::Refill()
{
    const std::vector<vel::edit::ConflictInfo> rows = m_doc.GetConflicts();
    // An unchanged list keeps its rows, and with them the user's selection and scroll position.
    // The summary and buttons below are refreshed either way.
    if (rows != m_shown)
    {
        m_filling = true;
        m_tree->clear();
        QList<QTreeWidgetItem*> items;
        for (const vel::edit::ConflictInfo& c : rows)
        {
            auto* item = new QTreeWidgetItem(QStringList{ToCString(c.subject), ToCString(c.field), ToCString(c.base),
                                                         ToCString(c.ours), ToCString(c.theirs)});
            for (int column = Item; column <= Theirs; ++column)
                item->setToolTip(column, item->text(column));
            items.append(item);
        }
        m_tree->addTopLevelItems(items);
        for (int column = Item; column <= Theirs; ++column)
            m_tree->resizeColumnToContents(column);
        m_filling = false;
        m_shown = rows;
        // The rebuilt rows have no selection, so the ghost of the earlier one is taken down; -1
        // stands for no conflict.
        m_doc.ShowConflictGhost(-1);
    }
    if (!rows.empty())
        m_summary->setText(rows.size() == 1 ? tr("1 conflict left from a merge. Take ours or theirs for it.")
                                            : tr("%1 conflicts left from a merge. Take ours or theirs for each.")
                                                  .arg(rows.size()));
    else if (m_hadConflicts)
        m_summary->setText(tr("No conflicts left. Save the map, then git add it to finish the merge."));
    else
        m_summary->setText(tr("This map has no merge conflicts."));
    // Stays true until another map opens. Going from 2 conflicts to 0 therefore reads "No
    // conflicts left", while a map that began with 0 reads "no merge conflicts".
    m_hadConflicts = m_hadConflicts || !rows.empty();
    for (QAction* action : m_toolBar->actions())
        action->setEnabled(!rows.empty());
}

std::vector<unsigned> CConflictsPane::ChosenRows() const
{
    std::vector<unsigned> rows;
    // Every row is a top-level item, so its index there is the conflict's number. The numbers come
    // in the order of the selection and are not sorted here.
    for (QTreeWidgetItem* item : m_tree->selectedItems())
        rows.push_back(static_cast<unsigned>(m_tree->indexOfTopLevelItem(item)));
    return rows;
}

void CConflictsPane::Take(bool theirs, bool all)
{
    std::vector<unsigned> rows;
    if (all)
        for (unsigned row = 0; row < m_shown.size(); ++row)
            rows.push_back(row);
    else
        rows = ChosenRows();
    if (rows.empty())
    {
        // This text replaces the count only until the next Refill writes the summary again.
        m_summary->setText(tr("Choose the conflicts to settle first."));
        return;
    }
    const QString name = all ? (theirs ? tr("Take All Theirs") : tr("Take All Ours"))
                             : (theirs ? tr("Take Theirs") : tr("Take Ours"));
    const std::vector<std::string> refused = m_doc.SettleConflicts(rows, theirs, ToStdString(name));
    // Has to run before the refusals are shown, because Refill sets the summary itself and would
    // overwrite them. Conflicts that were refused remain listed if the document still reports
    // them.
    Refill();
    if (!refused.empty())
    {
        QStringList lines;
        for (const std::string& why : refused)
            lines << ToCString(why);
        m_summary->setText(tr("Not settled: %1").arg(lines.join(QStringLiteral("; "))));
    }
}

void CConflictsPane::ShowChosen(bool frame)
{
    const std::vector<unsigned> rows = ChosenRows();
    // Only a single selected row names a conflict to show: row 3 alone gives 3, while no row or
    // several give -1.
    const int row = rows.size() == 1 ? static_cast<int>(rows.front()) : -1;
    if (frame)
        m_doc.ShowConflict(row);
    else
        m_doc.ShowConflictGhost(row);
}
