// velmap run and export: the editor's scripting API over a map opened
// without a window (no selection, no view).
#include "tools/VelmapScripts.h"

#include <QCoreApplication>
#include <iostream>
#include <memory>

#include "engine/Edit.h"
#include "game/World.h"
#include "platform/AppIdentity.h"
#include "script/ScriptHost.h"
#include "script/ScriptRuntime.h"

using vel::script::EngineHost;
using vel::script::ScriptRuntime;

namespace
{

// Returns the exit code for a wrong command line, 2, so that callers can return it directly.
// Failures while opening, running or writing give 1.
int Refuse(const std::string& why)
{
    std::cerr << "velmap: " << why << "\n(velmap --help lists the commands)\n";
    return 2;
}

// QJSEngine wants an application object; velmap's own are never used.
struct Application
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // are members, declared before app to be ready when it is built.
    int argc = 1;
    char name[8] = "velmap";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    Application()
    {
        QCoreApplication::setOrganizationName(QString::fromLatin1(plat::OrganizationName));
        QCoreApplication::setApplicationName(QString::fromLatin1(plat::ApplicationName));
    }
};

// A map opened (or made new, for an empty file name) in a world without a
// window, and a script engine over it.
struct HeadlessMap
{
    vel::game::World world{{nullptr, 640, 480, false}};
    // Pointers, because both can be made only after the constructor's body has opened the map. The
    // runtime refers to the host and so is declared after it.
    std::unique_ptr<EngineHost> host;
    std::unique_ptr<ScriptRuntime> runtime;
    explicit HeadlessMap(const std::vector<std::string>& libraries, const std::string& file)
    {
        world.Initialize();
        // Set before the map is opened, so that it opens with these libraries in place. With none
        // given the world keeps its own.
        if (!libraries.empty())
            world.SetLibraryFolders(libraries);
        if (file.empty())
            world.GetEdit()->GetMap()->NewMap();
        else
            world.LoadMap(file);
        host = std::make_unique<EngineHost>(world.GetEdit());
        runtime = std::make_unique<ScriptRuntime>(*host);
    }
    ~HeadlessMap()
    {
        // The script engine goes first, while the world it works on is still running.
        runtime.reset();
        world.Shutdown();
    }
};

} // namespace

// velmap run SCRIPT (MAP | --new) [-o OUT] [--library DIR]... [--] [ARGS...]
int RunScript(const std::vector<std::string>& args)
{
    std::string script, map, out;
    bool fresh = false;
    std::vector<std::string> libraries;
    QStringList scriptArgs;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        // An option that needs a value but stands last matches none of its branches and ends up
        // refused as unknown.
        const bool hasValue = i + 1 < args.size();
        if (a == "--")
        {
            // Everything after "--" goes to the script, even words starting with a dash: "a.js
            // m.velMap x -- -y" passes x and -y. This uses up the arguments, so the outer loop
            // ends too.
            for (++i; i < args.size(); ++i)
                scriptArgs << QString::fromStdString(args[i]);
        }
        else if (a == "-o" && hasValue)
            out = args[++i];
        else if (a == "--library" && hasValue)
            libraries.push_back(args[++i]);
        else if (a == "--new")
            fresh = true;
        else if (a.rfind("-", 0) == 0)
            return Refuse("run: unknown option " + a);
        else if (script.empty())
            script = a;
        else if (map.empty() && !fresh)
            map = a;
        else
            scriptArgs << QString::fromStdString(a);
    }
    // Past this check an empty map name can only mean --new, which HeadlessMap takes as a new map.
    if (script.empty() || (map.empty() && !fresh))
        return Refuse("run needs a script and a map (or --new)");
    // Made before the script engine that needs it, and outlives it, as headless is destroyed at
    // the end of the try block.
    Application application;
    try
    {
        HeadlessMap headless(libraries, map);
        ScriptRuntime& runtime = *headless.runtime;
        runtime.SetArguments(scriptArgs);
        if (!runtime.RunFile(QString::fromStdString(script)).ok)
            return 1; // the runtime has printed the error
        // Without -o this function saves nothing: what the script did to the map in memory is
        // dropped.
        if (!out.empty())
        {
            headless.world.GetEdit()->GetMap()->TakeSnapshot()->Save(out);
            runtime.MapSaved(QString::fromStdString(out));
        }
    }
    catch (const std::exception& e)
    {
        // Reached when the map can't be opened or saved, for example; a script's own error has
        // already returned above.
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}

// velmap export --format NAME MAP OUT [--extensions DIR] [--library DIR]...
int ExportMap(const std::vector<std::string>& args)
{
    std::string format, map, out, folder;
    std::vector<std::string> libraries;
    // Unlike run, there is no "--" and no script arguments, so a third plain word is refused.
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--format" && hasValue)
            format = args[++i];
        else if (a == "--extensions" && hasValue)
            folder = args[++i];
        else if (a == "--library" && hasValue)
            libraries.push_back(args[++i]);
        else if (a.rfind("-", 0) == 0)
            return Refuse("export: unknown option " + a);
        else if (map.empty())
            map = a;
        else if (out.empty())
            out = a;
        else
            return Refuse("export: unexpected argument " + a);
    }
    if (format.empty() || map.empty() || out.empty())
        return Refuse("export needs --format NAME, a map and OUT");
    Application application;
    try
    {
        HeadlessMap headless(libraries, map);
        ScriptRuntime& runtime = *headless.runtime;
        // Without --extensions the runtime's default folder is searched.
        const QString extensions =
            folder.empty() ? ScriptRuntime::DefaultExtensionsFolder() : QString::fromStdString(folder);
        for (const QString& file : ScriptRuntime::ExtensionFiles(extensions))
            runtime.LoadExtension(file); // a broken one is reported; the others still count
        QStringList names;
        // Asked for only after the extensions have run, since it is they that register the
        // formats.
        for (const ScriptRuntime::Format& f : runtime.Formats())
            names << f.name;
        // Checked before exporting, so that a mistyped name is answered with the names there are,
        // such as "(there are: csv, txt)", and with the exit code of a wrong command line.
        if (!names.contains(QString::fromStdString(format)))
            return Refuse("export: no map format \"" + format + "\" in " + extensions.toStdString() +
                          (names.isEmpty() ? std::string(" (none registered)")
                                           : " (there are: " + names.join(QStringLiteral(", ")).toStdString() + ")"));
        QString why;
        if (!runtime.Export(QString::fromStdString(format), QString::fromStdString(out), why))
            return 1; // the runtime has printed why
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
