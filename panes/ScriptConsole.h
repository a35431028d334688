#pragma once

#include <QCoreApplication>
#include <QDockWidget>
#include <QStringList>

class EditorScripts;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;

// The "Script Console" pane: JavaScript typed against the open map (the
// same API as extensions), each line's result or error below it, and what
// every script prints. Up and Down walk back through the lines entered
// (kept for the next start); the pane's toolbar runs the line and clears
// the output.
class CScriptConsole : public QDockWidget
{
    Q_DECLARE_TR_FUNCTIONS(CScriptConsole)
public:
    // `scripts` null: the pane says that scripts are not there.
    CScriptConsole(EditorScripts* scripts, QWidget* parent = nullptr);

    QLineEdit* Input() const { return m_input; }
    QPlainTextEdit* Output() const { return m_output; }
    QToolBar* ToolBar() const { return m_toolBar; }
    // Runs what the input holds and empties it.
    void RunInput();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Append(const QString& text, const QColor& colour);
    void Recall(int step);

    EditorScripts* m_scripts;
    QToolBar* m_toolBar;
    QPlainTextEdit* m_output;
    QLineEdit* m_input;
    QStringList m_history; // oldest first
    int m_recalled = -1;    // the history line shown, or -1: what is being typed
    QString m_typing;       // kept while walking the history
};
