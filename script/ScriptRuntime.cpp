/*
 * Runs script code in one JavaScript engine and turns each result or error into an Outcome.
 * Console lines, files, extensions, actions, exports and event handlers all pass through Run,
 * which counts nesting, remembers the current file and reports failures to the host. Events raised
 * meanwhile queue in m_pending and are delivered once the outermost run has ended, every handler
 * call being a run of its own. Transactions opened from the prelude are counted apart from runs,
 * and the outermost one closes the host's step or rolls it back. Interrupt sets a flag that Run,
 * transaction and ErrorText consult, and the outermost run clears it at its start and end.
 */
#include "script/ScriptRuntime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSValueIterator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "script/ScriptApi.h"
#include "script/ScriptHost.h"
#include "script/ScriptPrelude.h"

namespace vel::script
{
namespace
{

// Events raised while handlers run raise more: after this many rounds the
// rest are dropped (a handler that answers its own event).
constexpr int MaxEventRounds = 16;

// Used both to evaluate the prelude and, in ErrorText, to recognise its frames; the two must
// agree, or errors thrown by the API would name prelude lines in place of the script's.
constexpr const char* PreludeFile = "prelude.js";

} // namespace

// Members are initialised in the header's order, so m_engine exists before ScriptApi takes it, and
// m_api is destroyed before the engine.
ScriptRuntime::ScriptRuntime(ScriptHost& host) : m_host(host), m_api(std::make_unique<ScriptApi>(m_engine, host))
{
    // An error here is not handled at once: calling a value that is no function gives undefined,
    // so `hooks` comes out undefined too and the check at the end catches it.
    const QJSValue prelude = m_engine.evaluate(QString::fromUtf8(Prelude), QString::fromLatin1(PreludeFile));
    const QJSValue made = prelude.call({m_engine.newQObject(m_api.get()), m_engine.newQObject(this)});
    m_hooks = made.property(QStringLiteral("hooks"));
    // The entries of `names` become properties of the global object, which is how code evaluated
    // later finds map, editor, console and the rest.
    QJSValueIterator name(made.property(QStringLiteral("names")));
    while (name.next())
        m_engine.globalObject().setProperty(name.name(), name.value());
    // The engine must not delete the objects it was handed: we own them.
    QJSEngine::setObjectOwnership(m_api.get(), QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    if (!m_hooks.isObject())
        qFatal("the scripts' prelude failed: %s", qPrintable(ErrorText(m_hooks.isError() ? m_hooks : prelude)));
}

// Defined here because the header only forward-declares ScriptApi, and unique_ptr needs the
// complete type to delete it.
ScriptRuntime::~ScriptRuntime() = default;

// Makes the one line shown to the user, "FILE:LINE: message", falling back to m_currentFile where
// the error names no file. Run must therefore call it before it restores the outer file.
QString ScriptRuntime::ErrorText(const QJSValue& error) const
{
    // Asked before the value is looked at, since Run also comes here for an interrupted call whose
    // result is no error.
    if (m_interrupted)
        return m_currentFile + QStringLiteral(": stopped");
    if (!error.isError())
        return m_currentFile + QStringLiteral(": ") + error.toString();
    // The engine names files by URL ("file:a.js").
    const auto local = [](const QString& name) {
        return name.startsWith(QLatin1String("file:")) ? QUrl(name).toLocalFile() : name;
    };
    const QJSValue fileName = error.property(QStringLiteral("fileName"));
    QString file = fileName.isString() ? local(fileName.toString()) : m_currentFile;
    int line = error.property(QStringLiteral("lineNumber")).toInt();
    // An error the API threw names the script's line that called it: the
    // first frame of the stack ("function@file:line") outside the prelude.
    if (file == QLatin1String(PreludeFile))
    {
        // Frames run from the innermost outwards, so the first one outside the prelude is the
        // script's own call into the API.
        for (const QString& frame : error.property(QStringLiteral("stack")).toString().split(QLatin1Char('\n')))
        {
            // For "go@file:a.js:12" the '@' is at 2 and the last colon at 12, so the nine
            // characters between are "file:a.js" and the line is 12. The last colon is needed
            // because the URL holds one itself. A frame lacking '@' or a colon after it is passed
            // over.
            const int at = frame.indexOf(QLatin1Char('@'));
            const int colon = frame.lastIndexOf(QLatin1Char(':'));
            const QString where = local(frame.mid(at + 1, colon - at - 1));
            if (at >= 0 && colon > at && where != QLatin1String(PreludeFile))
            {
                file = where;
                line = frame.mid(colon + 1).toInt();
                break;
            }
        }
    }
    const QString message = error.property(QStringLiteral("message")).toString();
    // A missing lineNumber is undefined and reads as 0, so the message then names the file alone.
    if (line <= 0)
        return QStringLiteral("%1: %2").arg(file, message);
    return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message);
}

// The common path of all runs, which may nest. Set-up and wind-up belong to the outermost one; an
// inner run changes the current file and the depth and puts both back.
ScriptRuntime::Outcome ScriptRuntime::Run(const QString& file, const std::function<QJSValue()>& call)
{
    // Leaves before the depth is raised or the file changed, so there is nothing to undo.
    if (!m_host.Edit())
        return {false, {}, QStringLiteral("%1: no map is open").arg(file)};
    // The depth before the increment decides: 0 makes this the outermost run, 1 or more means a
    // script is already running further up the stack.
    const bool outer = m_runDepth++ == 0;
    const QString outerFile = m_currentFile;
    // Registered actions and formats take their file from here through currentFile(), so it has to
    // be set before the call.
    m_currentFile = file;
    if (outer)
    {
        // Cleared by the outermost run alone: a nested run doing so would cancel a stop meant for
        // the script around it.
        m_interrupted = false;
        m_engine.setInterrupted(false);
        // The map may have changed since the last run: lists read afresh.
        m_hooks.property(QStringLiteral("changed")).call();
        if (onRunning)
            onRunning(true);
    }
    const QJSValue result = call();
    Outcome outcome;
    // An interrupted run counts as failed even if the call came back with a proper value.
    if (result.isError() || m_interrupted)
    {
        outcome.ok = false;
        outcome.error = ErrorText(result);
        m_host.Print(outcome.error, true);
    }
    else
        outcome.value = m_hooks.property(QStringLiteral("show")).call({result}).toString();
    // Put back after ErrorText has used it, so that what the outer script registers next still
    // carries its own file.
    m_currentFile = outerFile;
    // The depth reaches 0 before the callbacks and the delivery below, so IsRunning() is already
    // false there and each handler starts as an outermost run.
    if (--m_runDepth == 0)
    {
        if (onRunning)
            onRunning(false);
        // Cleared again before events go out, as a stop aimed at the ended run must not reach the
        // handlers.
        m_interrupted = false;
        m_engine.setInterrupted(false);
        m_host.AfterRun();
        // Handler runs also end here with depth 0. Without this test each of them would start a
        // delivery inside the one in progress; their events wait for its next round instead.
        if (!m_delivering)
            DeliverPending();
    }
    return outcome;
}

// Calls fn through the prelude's guard hook, which rethrows a thrown plain value as an Error. Run
// recognises failure by isError(), so a bare `throw "x"` would otherwise pass for the result "x".
ScriptRuntime::Outcome ScriptRuntime::Guarded(const QJSValue& fn, const QJSValueList& args, const QString& file)
{
    return Run(file, [&] {
        // guard takes the function first and its arguments after it, so fn goes in front of args.
        QJSValueList all{fn};
        all.append(args);
        return m_hooks.property(QStringLiteral("guard")).call(all);
    });
}

ScriptRuntime::Outcome ScriptRuntime::Evaluate(const QString& code, const QString& fileName)
{
    return Run(fileName, [&] {
        QStringList trace;
        // The engine fills the trace when the code throws, which tells `throw 5` from code whose
        // result is 5. Lines count from 1.
        QJSValue result = m_engine.evaluate(code, fileName, 1, &trace);
        // A thrown value that is no Error is an error all the same.
        if (!trace.isEmpty() && !result.isError())
            return m_engine.newErrorObject(QJSValue::GenericError, result.toString());
        return result;
    });
}

ScriptRuntime::Outcome ScriptRuntime::RunFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        // Run is never entered on this path, so the failure is printed here.
        const Outcome failed{false, {}, QStringLiteral("%1: %2").arg(path, file.errorString())};
        m_host.Print(failed.error, true);
        return failed;
    }
    return Evaluate(QString::fromUtf8(file.readAll()), path);
}

ScriptRuntime::Outcome ScriptRuntime::LoadExtension(const QString& path)
{
    // The resolved file, not the folder, is the name used from here on: error messages and the
    // actions and formats registered while loading carry it.
    const QString main = QFileInfo(path).isDir() ? QDir(path).filePath(QStringLiteral("main.js")) : path;
    QFile file(main);
    if (!file.open(QIODevice::ReadOnly))
    {
        const Outcome failed{false, {}, QStringLiteral("%1: %2").arg(main, file.errorString())};
        m_host.Print(failed.error, true);
        return failed;
    }
    // A scope of its own, so that extensions' names never clash; the
    // opening line joins the file's first so that lines count as in it.
    const QString code = QStringLiteral("(function () {") + QString::fromUtf8(file.readAll()) +
                         QStringLiteral("\n})();");
    // The line break before the closing brace matters: if the file ended in a // comment without
    // one, the brace would become part of that comment.
    return Evaluate(code, main);
}

QStringList ScriptRuntime::ExtensionFiles(const QString& folder)
{
    // The order returned follows QDir::Name, and a folder that cannot be listed gives an empty
    // list.
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    {
        // The folder itself is listed, not its main.js, which LoadExtension finds again. For files
        // the last suffix counts and its case matters: "a.min.js" is taken, "a.JS" is not.
        if (entry.isDir() && QFileInfo::exists(QDir(entry.filePath()).filePath(QStringLiteral("main.js"))))
            files << entry.filePath();
        else if (entry.isFile() && entry.suffix() == QLatin1String("js"))
            files << entry.filePath();
    }
    return files;
}

QString ScriptRuntime::DefaultExtensionsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/extensions");
}

void ScriptRuntime::Interrupt()
{
    // The flag is set before the engine is told, so that once the engine breaks off, transaction
    // and Run already see the reason.
    m_interrupted = true;
    m_engine.setInterrupted(true);
}

// Called by the prelude's transaction, whose fn catches what the script throws and returns {value}
// or {error}. Handing the error back as a value gives this method the chance to roll back before
// the prelude throws it on.
QJSValue ScriptRuntime::transaction(const QString& name, const QJSValue& fn)
{
    // Only the outermost transaction is a step; inner ones join it, and a
    // failure inside reaches the outer one, which takes the whole back.
    const bool outer = m_steps++ == 0;
    // An inner transaction's name goes unused, since no step is opened for it; an empty outer name
    // becomes "Script".
    if (outer)
        m_host.OpenStep(name.isEmpty() ? std::string("Script") : name.toStdString());
    const QJSValue outcome = fn.call();
    // Fails on an engine error, on an interruption, or on the prelude's {error}. A script function
    // that itself returns {error: 1} arrives as {value: {error: 1}} and is not taken for a
    // failure.
    const bool failed = outcome.isError() || m_interrupted || outcome.hasProperty(QStringLiteral("error"));
    --m_steps;
    if (outer)
    {
        // Either branch ends the step opened above, so the host's open and close calls stay
        // paired.
        if (failed)
            m_host.RollBackStep();
        else
            m_host.CloseStep();
    }
    return outcome;
}

void ScriptRuntime::listen(const QString& event, int delta)
{
    // A name not seen before starts at 0. Two connects make 2 and one disconnect leaves 1, so the
    // event still has a listener.
    m_listeners[event] += delta;
}

bool ScriptRuntime::Listens(const QString& event) const
{
    // Looked up with find, as operator[] would add an entry and cannot be used in a const method.
    const auto it = m_listeners.find(event);
    return it != m_listeners.end() && it->second > 0;
}

// Queues the event and delivers at once when nothing is running. During a run or a delivery it
// stays queued, so handlers do not start in the middle of a script.
void ScriptRuntime::Emit(const QString& event, const QJSValue& arg)
{
    // Events without a handler are dropped here, at no more cost than a map look-up.
    if (!Listens(event))
        return;
    m_pending.emplace_back(event, arg);
    if (m_runDepth == 0 && !m_delivering)
        DeliverPending();
}

void ScriptRuntime::DeliverPending()
{
    m_delivering = true;
    // A handler that raises its own event again gets it 16 times from a single first event; the
    // one queued in the last round is discarded below.
    for (int round = 0; round < MaxEventRounds && !m_pending.empty(); ++round)
    {
        // The batch is moved out first because handlers may append to m_pending, which would
        // invalidate the loop over it. What they add forms the next round.
        const auto events = std::move(m_pending);
        // A moved-from vector is valid but its content is unspecified, hence the explicit clear.
        m_pending.clear();
        const QJSValue handlers = m_hooks.property(QStringLiteral("emit"));
        for (const auto& [event, arg] : events)
            Guarded(handlers, {event, arg}, event);
    }
    // Drops what the round limit left over, so it does not surface in a later, unrelated delivery.
    m_pending.clear();
    m_delivering = false;
}

// Calls the hook directly rather than through Run, so the lists can be read without an open map
// and without onRunning or AfterRun being called.
std::vector<QStringList> ScriptRuntime::Records(const char* hook, std::initializer_list<const char*> fields)
{
    std::vector<QStringList> out;
    const QJSValue list = m_hooks.property(QString::fromLatin1(hook)).call();
    // If the hook gives an error, length is undefined and reads as 0, so the result is an empty
    // list.
    const int length = list.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < length; ++i)
    {
        const QJSValue record = list.property(static_cast<quint32>(i));
        QStringList values;
        // Values follow the order of `fields`; Actions and Formats pick them out by position.
        for (const char* field : fields)
            values << record.property(QString::fromLatin1(field)).toString();
        out.push_back(values);
    }
    return out;
}

std::vector<ScriptRuntime::Action> ScriptRuntime::Actions()
{
    std::vector<Action> out;
    // The field names here must stay in step with the order of Action's members, which are filled
    // by index.
    for (const QStringList& a : Records("actions", {"id", "text", "shortcut", "file"}))
        out.push_back({a[0], a[1], a[2], a[3]});
    return out;
}

ScriptRuntime::Outcome ScriptRuntime::RunAction(const QString& id)
{
    // The registering file is looked up so that errors are reported against it. An unknown id
    // stands in as its own file name, and the runAction hook then throws the error that ends up in
    // the Outcome.
    QString file = id;
    for (const Action& a : Actions())
        if (a.id == id)
            file = a.file;
    return Guarded(m_hooks.property(QStringLiteral("runAction")), {id}, file);
}

std::vector<ScriptRuntime::Format> ScriptRuntime::Formats()
{
    std::vector<Format> out;
    for (const QStringList& f : Records("formats", {"name", "description", "extension", "file"}))
        out.push_back({f[0], f[1], f[2], f[3]});
    return out;
}

// Works in two stages: the script first produces the whole text in memory, then it goes to disk. A
// write function that fails therefore leaves an existing file at path as it was.
bool ScriptRuntime::Export(const QString& name, const QString& path, QString& why)
{
    QString file = name;
    bool known = false;
    for (const Format& f : Formats())
        if (f.name == name)
        {
            file = f.file;
            known = true;
        }
    // Settled before Run, so a wrong name starts no script.
    if (!known)
    {
        why = QStringLiteral("no map format \"%1\"").arg(name);
        m_host.Print(why, true);
        return false;
    }
    // Captured outside the lambda because Outcome::value holds the console's form: `show` puts
    // strings through JSON.stringify, which would add quotes and turn line breaks into \n.
    QJSValue text;
    const Outcome outcome = Run(file, [&] {
        text = m_hooks.property(QStringLiteral("guard")).call({m_hooks.property(QStringLiteral("write")), name});
        return text;
    });
    if (!outcome.ok)
    {
        why = outcome.error;
        return false;
    }
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and replaces the target in commit(). If an earlier step
    // fails, commit() is not reached and the temporary file is discarded.
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toString().toUtf8()) < 0 || !out.commit())
    {
        why = QStringLiteral("%1: %2").arg(path, out.errorString());
        m_host.Print(why, true);
        return false;
    }
    return true;
}

} // namespace vel::script
