#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "script/ScriptRuntime.h"

class CMapEditorDoc;
class ScriptWatch;

// Scripts in the editor: the extensions of the extensions folder (loaded at
// start and again whenever a file there changes, each time in a fresh
// engine), the console's lines and the actions and map formats extensions
// register. Edits go through the document, so the panes hear of them and
// each transaction is one step of the edit history. A run that lasts too
// long is offered to be stopped; stopping takes its transaction back.
class EditorScripts : public QObject
{
    Q_OBJECT
public:
    EditorScripts(CMapEditorDoc& doc, const QString& folder);
    ~EditorScripts() override;

    const QString& Folder() const { return m_folder; }
    // A fresh engine with every extension of the folder.
    void LoadExtensions();

    vel::script::ScriptRuntime::Outcome RunConsole(const QString& code);
    void RunAction(const QString& id);
    std::vector<vel::script::ScriptRuntime::Action> Actions() const { return m_actions; }
    std::vector<vel::script::ScriptRuntime::Format> Formats() const { return m_formats; }
    bool Export(const QString& format, const QString& path, QString& why);
    void MapSaved(const QString& path);

    // A run lasting longer than `milliseconds` makes `askStop` run (on a
    // thread of its own, while the script goes on) with the script's file;
    // true stops the script. The default asks the user in a window of its
    // own process, since the editor's window waits for the script.
    void SetWatch(int milliseconds, std::function<bool(const QString& file)> askStop);
    static bool AskStopInWindow(const QString& file, const std::function<bool()>& stillRunning);
    // The editor's program started with StopQuestionOption FILE: asks, and
    // exits with 0 for Stop.
    static constexpr const char* StopQuestionOption = "--ask-stop-script";
    static int AskStopMain(int argc, char** argv);

signals:
    // What scripts print, and their errors ("FILE:LINE: message").
    void Output(const QString& text, bool error);
    // Extensions were loaded again: actions and formats may differ.
    void ExtensionsChanged();

private:
    class DocHost;
    class DocEvents;
    void WatchFolder();
    void Rewatch();

    CMapEditorDoc& m_doc;
    QString m_folder;
    std::unique_ptr<DocHost> m_host;
    std::unique_ptr<DocEvents> m_events;
    std::unique_ptr<vel::script::ScriptRuntime> m_runtime;
    std::unique_ptr<ScriptWatch> m_watch;
    int m_watchMs = 5000; // how long a script runs in the window before the user is asked
    std::function<bool(const QString&)> m_askStop;
    std::vector<vel::script::ScriptRuntime::Action> m_actions;
    std::vector<vel::script::ScriptRuntime::Format> m_formats;
    QFileSystemWatcher m_watcher;
    QTimer m_reload; // changes come in bursts (an editor's save): one load after them
};
