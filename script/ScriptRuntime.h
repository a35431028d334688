#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vel::script
{

class ScriptApi;
class ScriptHost;

// One JavaScript engine with the editor's API (map, library, editor,
// transaction, console): runs console lines, script files and extensions,
// keeps the actions and map formats they register and hands events to
// their handlers. Every run is guarded: an error is reported through the
// host with file, line and message and never thrown on; a transaction that
// fails is taken back.
class ScriptRuntime : public QObject
{
    Q_OBJECT
public:
    explicit ScriptRuntime(ScriptHost& host);
    ~ScriptRuntime() override;

    struct Outcome
    {
        bool ok = true;
        QString value; // the result as the console shows it
        QString error; // "FILE:LINE: message"
    };
    // Code at the global scope (a console line, a script file): what it
    // declares stays for the next run.
    Outcome Evaluate(const QString& code, const QString& fileName);
    Outcome RunFile(const QString& path);
    // An extension: a .js file, or a folder's main.js, in a scope of its own.
    Outcome LoadExtension(const QString& path);
    // The extensions of a folder, in name order: each .js file and each
    // folder holding a main.js.
    static QStringList ExtensionFiles(const QString& folder);
    // Where the editor's extensions live (the application's data folder).
    static QString DefaultExtensionsFolder();

    // script.args
    void SetArguments(const QStringList& args) { m_arguments = args; }

    // From any thread: stops the running script at once (its transaction
    // is taken back). Until the run ends, scripts get nothing done.
    void Interrupt();
    bool IsRunning() const { return m_runDepth > 0; }
    // Told when a run starts (true) and ends (false): the window's watch.
    std::function<void(bool running)> onRunning;

    struct Action
    {
        QString id, text, shortcut, file;
        bool operator==(const Action&) const = default;
    };
    std::vector<Action> Actions();
    Outcome RunAction(const QString& id);

    struct Format
    {
        QString name, description, extension, file;
        bool operator==(const Format&) const = default;
    };
    std::vector<Format> Formats();
    // Writes the open map in a registered format to `path` (whole or not
    // at all); false with `why` (also told to the host).
    bool Export(const QString& name, const QString& path, QString& why);

    // Events for the handlers scripts connected; raised during a run they
    // wait for its end.
    void MapOpened(const QString& path) { Emit(QStringLiteral("mapOpened"), path); }
    void MapSaved(const QString& path) { Emit(QStringLiteral("mapSaved"), path); }
    void MapClosed() { Emit(QStringLiteral("mapClosed"), QJSValue()); }
    void SelectionChanged() { Emit(QStringLiteral("selectionChanged"), QJSValue()); }
    void ObjectAdded(unsigned id) { Emit(QStringLiteral("objectAdded"), QJSValue(id)); }
    void ObjectRemoved(unsigned id) { Emit(QStringLiteral("objectRemoved"), QJSValue(id)); }
    bool Listens(const QString& event) const;

    // Called by the prelude.
    Q_INVOKABLE QJSValue transaction(const QString& name, const QJSValue& fn);
    Q_INVOKABLE void listen(const QString& event, int delta);
    Q_INVOKABLE QString currentFile() const { return m_currentFile; }
    Q_INVOKABLE QStringList arguments() const { return m_arguments; }

private:
    Outcome Run(const QString& file, const std::function<QJSValue()>& call);
    Outcome Guarded(const QJSValue& fn, const QJSValueList& args, const QString& file);
    QString ErrorText(const QJSValue& error) const;
    void Emit(const QString& event, const QJSValue& arg);
    // What a hook returns, a list of records, as each record's fields.
    std::vector<QStringList> Records(const char* hook, std::initializer_list<const char*> fields);
    void DeliverPending();

    ScriptHost& m_host;
    QJSEngine m_engine;
    std::unique_ptr<ScriptApi> m_api;
    QJSValue m_hooks;
    QStringList m_arguments;
    QString m_currentFile;
    int m_runDepth = 0;
    int m_steps = 0; // transactions open
    bool m_delivering = false;
    std::atomic<bool> m_interrupted{false};
    std::map<QString, int> m_listeners;
    std::vector<std::pair<QString, QJSValue>> m_pending;
};

} // namespace vel::script
