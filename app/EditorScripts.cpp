/*
 * Connects user scripts with one map document. Edits, selection and printed text leave the runtime
 * through DocHost; news of the document comes back through DocEvents to the handlers scripts
 * connected. LoadExtensions puts a new runtime in place of the old one, then renews the run watch,
 * the cached actions and formats and the watched paths, and at last tells listeners. Before the
 * first load there is no runtime: document news is dropped, and a console line triggers the load
 * itself.
 */
#include "app/EditorScripts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "app/MapDocObserver.h"
#include "app/MapEditorDoc.h"
#include "app/ScriptWatch.h"
#include "engine/Edit.h"
#include "engine/World.h"
#include "script/ScriptHost.h"

using vel::script::ScriptRuntime;

// Scripts' edits go through the document, so that the panes hear of them.
class EditorScripts::DocHost final : public vel::script::ScriptHost
{
public:
    DocHost(CMapEditorDoc& doc, EditorScripts& owner) : m_doc(doc), m_owner(owner) {}
    // Asked for on each call and not kept, so a change of world in the document is followed; null
    // while there is no world.
    vel::edit::IEdit* Edit() override { return m_doc.GetWorld() ? m_doc.GetWorld()->GetEdit() : nullptr; }
    void OpenStep(const std::string& name) override { m_doc.BeginStep(name); }
    void CloseStep() override { m_doc.EndStep(); }
    void RollBackStep() override { m_doc.RollBackStep(); }
    ObjHandle<vel::edit::IMapObject> CreateObject(const ObjHandle<vel::edit::ILibraryObject>& kind) override
    {
        return m_doc.CreateMapObject(kind);
    }
    void DeleteObject(const ObjHandle<vel::edit::IMapObject>& object) override { m_doc.DeleteMapObject(object); }
    void AfterRun() override { m_doc.AnnounceChanges(); }
    bool HasSelection() const override { return true; }
    std::vector<unsigned> Selection() override { return m_doc.GetSelectedIds(); }
    void Select(std::vector<unsigned> ids) override
    {
        // The first id becomes the primary object, so {7, 3} makes 7 primary; 0 goes with an empty
        // list. It is read before the list is moved away.
        const unsigned primary = ids.empty() ? 0 : ids.front();
        m_doc.SetSelectedIds(std::move(ids), primary);
    }
    void Print(const QString& text, bool error) override { emit m_owner.Output(text, error); }

private:
    CMapEditorDoc& m_doc;
    EditorScripts& m_owner;
};

// The document's news, for the handlers scripts connected.
class EditorScripts::DocEvents final : public MapDocObserver
{
public:
    explicit DocEvents(EditorScripts& owner) : m_owner(owner) {}
    void OnMapObjAdded(const ObjHandle<vel::edit::IMapObject>& o) override { Runtime([&](ScriptRuntime& r) { r.ObjectAdded(o->GetId()); }); }
    // Scripts see a restored object as an added one; they get no separate event for it.
    void OnMapObjRestored(const ObjHandle<vel::edit::IMapObject>& o) override { Runtime([&](ScriptRuntime& r) { r.ObjectAdded(o->GetId()); }); }
    void OnMapObjDeleting(const ObjHandle<vel::edit::IMapObject>& o) override { Runtime([&](ScriptRuntime& r) { r.ObjectRemoved(o->GetId()); }); }
    void OnSelectionChanged(const ObjHandle<vel::edit::IMapObject>&) override { SelectionChanged(false); }
    void OnSelectionSetChanged() override { SelectionChanged(true); }
    void OnMapOpened() override
    {
        Runtime([&](ScriptRuntime& r) { r.MapOpened(m_owner.m_doc.GetPathName()); });
    }
    void OnMapClosing() override { Runtime([](ScriptRuntime& r) { r.MapClosed(); }); }

private:
    template <class F>
    void Runtime(F tell)
    {
        if (m_owner.m_runtime)
            tell(*m_owner.m_runtime);
    }
    // One event per change, although the document tells a change of the
    // set after the change of its primary object.
    void SelectionChanged(bool setOnly)
    {
        // A primary change followed by its set change gives one event: the first call sets the
        // flag and tells, the second returns here. A set change with no primary change before it
        // finds the flag clear and is told.
        if (setOnly && m_toldSelection)
            return;
        if (!setOnly && !m_toldSelection)
        {
            m_toldSelection = true;
            // The flag is cleared from the event loop, after the document has finished its calls.
            // The owner is the context object, so Qt drops the call if the owner dies first and
            // `this`, which the owner holds, is not touched.
            QMetaObject::invokeMethod(&m_owner, [this] { m_toldSelection = false; }, Qt::QueuedConnection);
        }
        Runtime([](ScriptRuntime& r) { r.SelectionChanged(); });
    }
    bool m_toldSelection = false;
    EditorScripts& m_owner;
};

// Loads nothing by itself: the observer is registered while there is still no runtime.
EditorScripts::EditorScripts(CMapEditorDoc& doc, const QString& folder)
    : m_doc(doc), m_folder(folder), m_host(std::make_unique<DocHost>(doc, *this)),
      m_events(std::make_unique<DocEvents>(*this))
{
    m_doc.AddObserver(m_events.get());
    m_reload.setSingleShot(true);
    // Starting a running timer again restarts it, so the load comes 300 ms after the last change:
    // changes at 0, 100 and 250 ms give one load at 550 ms.
    m_reload.setInterval(300);
    connect(&m_reload, &QTimer::timeout, this, [this] { LoadExtensions(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_reload.start(); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_reload.start(); });
}

EditorScripts::~EditorScripts()
{
    // The document was given a bare pointer, so it must let go of the observer before the members
    // are destroyed.
    m_doc.RemoveObserver(m_events.get());
    m_watch.reset(); // before the runtime it stops
}

void EditorScripts::SetWatch(int milliseconds, std::function<bool(const QString& file)> askStop)
{
    // Both values are kept even when there is no runtime yet; LoadExtensions applies them through
    // Rewatch.
    m_watchMs = milliseconds;
    m_askStop = std::move(askStop);
    Rewatch();
}

void EditorScripts::Rewatch()
{
    // Until onRunning is set again below, the runtime's callback may still hold a pointer to the
    // watch destroyed here, so no script may run in between.
    m_watch.reset();
    if (!m_runtime)
        return; // made with the runtime it watches
    // The lambda has its own copy of the question, so a later SetWatch does not change it under a
    // thread that is asking. Without a custom question the window is used, which also needs
    // `running` to know when to close.
    auto ask = [askStop = m_askStop](const QString& file, const std::function<bool()>& running) {
        return askStop ? askStop(file) : AskStopInWindow(file, running);
    };
    m_watch = std::make_unique<ScriptWatch>(m_watchMs, ask, [this] {
        if (m_runtime)
            m_runtime->Interrupt();
    });
    if (m_runtime)
        m_runtime->onRunning = [watch = m_watch.get(), runtime = m_runtime.get()](bool running) {
            running ? watch->Started(runtime->currentFile()) : watch->Ended();
        };
}

// True only when the child process ends normally with exit code 0, the code AskStopMain returns
// for Stop. A process that fails to start or crashes counts as "wait", so the script goes on.
bool EditorScripts::AskStopInWindow(const QString& file, const std::function<bool()>& stillRunning)
{
    // The editor's own program shows the question (editor/main.cpp); the
    // question goes when the script ends by itself.
    QProcess ask;
    ask.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(StopQuestionOption), file});
    if (!ask.waitForStarted(5000))
        return false;
    // Wakes up every 100 ms to see whether the script has ended meanwhile; the question is then
    // pointless, so its process is killed and the answer is no.
    while (!ask.waitForFinished(100))
    {
        if (!stillRunning())
        {
            ask.kill();
            ask.waitForFinished(1000);
            return false;
        }
    }
    return ask.exitStatus() == QProcess::NormalExit && ask.exitCode() == 0;
}

// Runs in the child process, hence the QApplication of its own. The file is the third argument,
// after the program and the option, so the caller must have made sure that it is there.
int EditorScripts::AskStopMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[2]);
    QMessageBox box(QMessageBox::Warning, tr("Script still running"),
                    tr("The script %1 has been running for a while. The editor waits for it.").arg(file));
    box.setInformativeText(tr("Stop it? What it changed in its transaction is taken back."));
    QPushButton* stop = box.addButton(tr("Stop Script"), QMessageBox::DestructiveRole);
    box.addButton(tr("Wait"), QMessageBox::RejectRole);
    box.setDefaultButton(stop);
    box.exec();
    // Any way out other than the Stop button, Escape included, returns 1 and lets the script go
    // on.
    return box.clickedButton() == stop ? 0 : 1;
}

// What the old runtime held, such as registered actions and the console's variables, goes with it.
void EditorScripts::LoadExtensions()
{
    m_watch.reset(); // it may stop the runtime being replaced
    m_runtime = std::make_unique<ScriptRuntime>(*m_host);
    // Done before the extensions load, so that the watch is already in place while their code
    // runs.
    Rewatch();
    for (const QString& file : ScriptRuntime::ExtensionFiles(m_folder))
        m_runtime->LoadExtension(file);
    // These copies are what Actions() and Formats() hand out, and what RunConsole compares with to
    // notice a new registration.
    m_actions = m_runtime->Actions();
    m_formats = m_runtime->Formats();
    WatchFolder();
    emit ExtensionsChanged();
}

// The list is built anew after each load, because extensions may have come or gone and Qt stops
// watching a file that was removed or renamed, as many editors do on saving.
void EditorScripts::WatchFolder()
{
    // Qt warns when removePaths gets an empty list, hence the checks.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    // A path that does not exist cannot be watched, so the folder is made first.
    QDir().mkpath(m_folder);
    QStringList paths{m_folder};
    for (const QString& file : ScriptRuntime::ExtensionFiles(m_folder))
    {
        paths << file;
        // An extension that is a directory needs its main.js watched as well: watching a directory
        // tells of entries added or removed, not of a file's new contents.
        if (QFileInfo(file).isDir())
            paths << QDir(file).filePath(QStringLiteral("main.js"));
    }
    m_watcher.addPaths(paths);
}

ScriptRuntime::Outcome EditorScripts::RunConsole(const QString& code)
{
    if (!m_runtime)
        LoadExtensions();
    // Each line is a script of its own, whose let and const would end with
    // it: declared with var, they stay for the next line, as in a browser's
    // console.
    static const QRegularExpression declaration(QStringLiteral("^(\\s*)(let|const)(\\s)"));
    QString line = code;
    // Only a declaration at the very start changes: "  let x = 1" becomes "  var x = 1", while
    // "letter = 1" and a let inside a block stay. A const declared this way can be assigned again
    // later.
    line.replace(declaration, QStringLiteral("\\1var\\3"));
    const ScriptRuntime::Outcome outcome = m_runtime->Evaluate(line, QStringLiteral("console"));
    // A line may register an action or a format, as an extension does: the
    // menus take it at once (until the extensions load again).
    std::vector<ScriptRuntime::Action> actions = m_runtime->Actions();
    std::vector<ScriptRuntime::Format> formats = m_runtime->Formats();
    if (actions != m_actions || formats != m_formats)
    {
        m_actions = std::move(actions);
        m_formats = std::move(formats);
        emit ExtensionsChanged();
    }
    return outcome;
}

void EditorScripts::RunAction(const QString& id)
{
    if (m_runtime)
        m_runtime->RunAction(id);
}

// Does not load extensions on demand as RunConsole does: without a runtime the export fails and
// `why` says so.
bool EditorScripts::Export(const QString& format, const QString& path, QString& why)
{
    if (!m_runtime)
    {
        why = tr("No extensions are loaded.");
        return false;
    }
    return m_runtime->Export(format, path, why);
}

// DocEvents forwards no event for saving, so the code that saves has to call this.
void EditorScripts::MapSaved(const QString& path)
{
    if (m_runtime)
        m_runtime->MapSaved(path);
}
