/*
 * Collects log lines from any thread and shows them in a list view. Post only appends to a pending
 * buffer under a mutex; Flush, queued to the model's own thread, moves that buffer into the rows,
 * so the rows themselves need no lock. The view installs the log listener when it is built and
 * takes it away before its model goes.
 */
#include "frame/LogList.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPalette>

#include "foundation/Log.h"

LogModel::LogModel(QObject* parent) : QAbstractListModel(parent)
{
}

void LogModel::Post(const QString& text)
{
    // The level is read from the start of the text alone, and case counts: "error" in lower case
    // stays Info.
    Level level = Level::Info;
    if (text.startsWith(QStringLiteral("Error")) || text.startsWith(QStringLiteral("stdError")) ||
        text.startsWith(QStringLiteral("undefError")))
        level = Level::Error;
    else if (text.startsWith(QStringLiteral("Warning")))
        level = Level::Warning;
    bool first = false;
    {
        const std::lock_guard<std::mutex> lock(m_pendingMutex);
        first = m_pending.empty();
        m_pending.push_back({QTime::currentTime(), level, text});
    }
    // A buffer that was not empty already has a Flush on its way, which will take this line too. A
    // burst of 500 lines thus queues one call.
    if (first)
        QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::QueuedConnection);
}

void LogModel::Flush()
{
    std::vector<Line> lines;
    {
        const std::lock_guard<std::mutex> lock(m_pendingMutex);
        // The swap keeps the lock short: writers don't wait while the view updates.
        lines.swap(m_pending);
    }
    // A direct call to Flush may have emptied the buffer before the queued one runs.
    if (lines.empty())
        return;
    if (lines.size() > static_cast<std::size_t>(MaxLines))
        lines.erase(lines.begin(), lines.end() - MaxLines);
    // With 9,990 rows and 30 new lines the overflow is 20, so rows 0 to 19 go. The trim above
    // keeps the overflow from exceeding the rows there are.
    const int overflow = static_cast<int>(m_lines.size() + lines.size()) - MaxLines;
    if (overflow > 0)
    {
        beginRemoveRows({}, 0, overflow - 1);
        m_lines.erase(m_lines.begin(), m_lines.begin() + overflow);
        endRemoveRows();
    }
    const int first = static_cast<int>(m_lines.size());
    beginInsertRows({}, first, first + static_cast<int>(lines.size()) - 1);
    for (Line& line : lines)
        m_lines.push_back(std::move(line));
    endInsertRows();
}

void LogModel::Clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

QString LogModel::Format(const Line& line)
{
    // The order must match the Level enum, whose value is the index.
    static const QString levels[] = {QObject::tr("info"), QObject::tr("warning"), QObject::tr("error")};
    return line.time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
           levels[static_cast<int>(line.level)] + QStringLiteral("  ") + line.text;
}

int LogModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant LogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Line& line = At(index.row());
    if (role == Qt::DisplayRole)
        return Format(line);
    if (role == Qt::ForegroundRole && line.level == Level::Error)
        return QColor(Qt::red); // Qt's palettes name no error colour; red reads on light and dark
    return {};
}

CLogList::CLogList(QWidget* parent) : QListView(parent), m_model(new LogModel(this)), m_menu(new QMenu(tr("Popup"), this))
{
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    QAction* copy = m_menu->addAction(tr("&Copy"));
    connect(copy, &QAction::triggered, this, [this] { OnEditCopy(); });
    QAction* clear = m_menu->addAction(tr("&Clear"));
    connect(clear, &QAction::triggered, this, [this] { OnEditClear(); });
    // Every line the log writes from now on, from whichever thread.
    LogModel* model = m_model;
    zep::appLog.SetListener([model](const std::string& line) { model->Post(QString::fromStdString(line)); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { scrollToBottom(); });
}

CLogList::~CLogList()
{
    // The listener holds a raw pointer to the model, which is deleted later as a child of this
    // view.
    zep::appLog.SetListener(nullptr);
}

void CLogList::OnEditCopy()
{
    QModelIndexList rows = selectionModel()->selectedRows();
    // The selection comes in no promised order; sorting puts the copied lines back in log order.
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const QModelIndex& row : rows)
        lines << LogModel::Format(m_model->At(row.row()));
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void CLogList::OnEditClear()
{
    m_model->Clear();
}

void CLogList::contextMenuEvent(QContextMenuEvent* event)
{
    setFocus();
    m_menu->popup(event->globalPos());
}
