#pragma once

#include <QCoreApplication>

#include <QAbstractListModel>
#include <QDateTime>
#include <QListView>
#include <deque>
#include <mutex>
#include <vector>

// The application log as it is written, for the Output pane's "Log" tab:
// each line with its time and level, at most MaxLines (the oldest go).
// Lines may come from any thread; they are shown in batches on the UI
// thread, so a burst costs one update of the list.
class LogModel : public QAbstractListModel
{
public:
    static constexpr int MaxLines = 10000;
    enum class Level
    {
        Info,
        Warning,
        Error,
    };
    struct Line
    {
        QTime time;
        Level level;
        QString text;
    };

    explicit LogModel(QObject* parent = nullptr);
    // Any thread.
    void Post(const QString& text);
    // Shows what was posted (runs on the UI thread by itself).
    void Flush();
    void Clear();
    const Line& At(int row) const { return m_lines[static_cast<std::size_t>(row)]; }
    static QString Format(const Line& line);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::deque<Line> m_lines;
    std::mutex m_pendingMutex;
    std::vector<Line> m_pending;
};

// The "Log" tab: the live log; its context menu copies the selected lines
// to the clipboard or empties the tab.
class CLogList : public QListView
{
    Q_DECLARE_TR_FUNCTIONS(CLogList)
public:
    explicit CLogList(QWidget* parent = nullptr);
    ~CLogList() override;
    LogModel* Model() const { return m_model; }
    void OnEditCopy();
    void OnEditClear();
    QMenu* ContextMenu() const { return m_menu; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    LogModel* m_model;
    QMenu* m_menu;
};
