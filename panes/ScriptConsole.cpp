/*
 * Runs single lines of script typed by the user and shows what comes back. Enter or the Run action
 * leads to RunInput, which files the line in the history, echoes it and hands it to the script
 * object. Printed text and errors arrive through that object's Output signal, results through the
 * return value, and both end in Append. Up and Down are caught by the event filter and go to
 * Recall, which shares the history list and the position in it with RunInput.
 */
#include "panes/ScriptConsole.h"

#include <QAction>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/EditorScripts.h"

namespace
{
const char* const HistoryKey = "ScriptConsole/history";
constexpr int HistoryLimit = 200;
} // namespace

CScriptConsole::CScriptConsole(EditorScripts* scripts, QWidget* parent)
    : QDockWidget(tr("Script Console"), parent), m_scripts(scripts)
{
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(body);
    m_toolBar->setObjectName(QStringLiteral("script-console-toolbar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* run = m_toolBar->addAction(tr("Run"), this, [this] { RunInput(); });
    run->setObjectName(QStringLiteral("script-console-run"));
    run->setToolTip(tr("Run the line (Enter)"));
    QAction* clear = m_toolBar->addAction(tr("Clear"), this, [this] { m_output->clear(); });
    clear->setObjectName(QStringLiteral("script-console-clear"));
    m_output = new QPlainTextEdit(body);
    m_output->setObjectName(QStringLiteral("script-console-output"));
    m_output->setReadOnly(true);
    m_output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Past 5000 lines the oldest are dropped, so a chatty script cannot grow the document without
    // end.
    m_output->setMaximumBlockCount(5000);
    m_input = new QLineEdit(body);
    m_input->setObjectName(QStringLiteral("script-console-input"));
    m_input->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_input->setPlaceholderText(tr("JavaScript, e.g. map.objects.length"));
    m_input->installEventFilter(this);
    connect(m_input, &QLineEdit::returnPressed, this, [this] { RunInput(); });
    layout->addWidget(m_toolBar);
    layout->addWidget(m_output, 1);
    layout->addWidget(m_input);
    setWidget(body);

    m_history = QSettings().value(QString::fromLatin1(HistoryKey)).toStringList();
    if (!m_scripts)
    {
        m_input->setEnabled(false);
        run->setEnabled(false);
        m_output->setPlainText(tr("Scripts are not available here."));
        return;
    }
    connect(m_scripts, &EditorScripts::Output, this, [this](const QString& text, bool error) {
        Append(text, error ? QColor(Qt::red) : palette().color(QPalette::Text));
    });
}

void CScriptConsole::Append(const QString& text, const QColor& colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    QTextCursor end(m_output->document());
    end.movePosition(QTextCursor::End);
    // An empty document already has one block; adding another would leave a blank first line.
    if (!m_output->document()->isEmpty())
        end.insertBlock();
    end.insertText(text, format);
    m_output->verticalScrollBar()->setValue(m_output->verticalScrollBar()->maximum());
}

void CScriptConsole::RunInput()
{
    const QString code = m_input->text();
    if (!m_scripts || code.trimmed().isEmpty())
        return;
    m_input->clear();
    m_recalled = -1;
    // Entering a line again moves it to the end instead of listing it twice: a, b, a leaves b, a.
    m_history.removeAll(code);
    m_history << code;
    while (m_history.size() > HistoryLimit)
        m_history.removeFirst();
    // Stored before the run, so the line is kept whatever the script does.
    QSettings().setValue(QString::fromLatin1(HistoryKey), m_history);
    Append(QStringLiteral("> ") + code, palette().color(QPalette::PlaceholderText));
    // Errors come through Output, as every script's do.
    const auto outcome = m_scripts->RunConsole(code);
    if (outcome.ok && !outcome.value.isEmpty())
        Append(outcome.value, palette().color(QPalette::Text));
}

// Moves the shown line by step, -1 for older and 1 for newer. With three lines, the first Up goes
// from 3 to index 2; a Down from there reaches 3, past the end, and brings back the text that was
// being typed.
void CScriptConsole::Recall(int step)
{
    if (m_history.isEmpty())
        return;
    if (m_recalled < 0)
    {
        if (step > 0)
            return;
        m_typing = m_input->text();
        m_recalled = static_cast<int>(m_history.size());
    }
    m_recalled += step;
    if (m_recalled >= m_history.size())
    {
        m_recalled = -1;
        m_input->setText(m_typing);
        return;
    }
    // Up on the oldest line would give -1, the mark for typing, so the position stays at 0.
    m_recalled = std::max(m_recalled, 0);
    m_input->setText(m_history[m_recalled]);
}

bool CScriptConsole::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress)
    {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down)
        {
            Recall(key == Qt::Key_Up ? -1 : 1);
            // Taken even when Recall had nothing to show, so the line edit does not see these key
            // presses.
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}
