#include "app/MapEditorApp.h"
#include "app/Translations.h"
#include "platform/AppIdentity.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QDockWidget>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <clocale>

#include "app/AboutDlg.h"
#include "app/Autosave.h"
#include "app/BenchProbe.h"
#include "app/DocumentManager.h"
#include "app/GuardedApplication.h"
#include "app/IdleDriver.h"
#include "app/LibraryFolders.h"
#include "app/PreviewCache.h"
#include "app/EditorScripts.h"
#include "app/MapEditorDoc.h"
#include "app/MapEditorWindow.h"
#include "app/MessageService.h"
#include "app/QtStrings.h"
#include "engine/Engine.h"
#include "foundation/Error.h"
#include "foundation/Log.h"

CMapEditorApp theApp;

namespace
{

// A log that cannot be written must not keep the editor from starting.
void WriteLog(const char* text)
{
    try
    {
        zep::appLog << text;
    }
    catch (const zep::Error&)
    {
    }
}

struct MenuItem
{
    const char* text; // null: a separator
    int id;
};

QMenu* MakeMenu(const QString& title, std::initializer_list<MenuItem> items)
{
    auto* menu = new QMenu(title);
    for (const MenuItem& item : items)
    {
        if (!item.text)
            menu->addSeparator();
        else
            menu->addAction(QCoreApplication::translate("ContextMenu", item.text))->setData(item.id);
    }
    return menu;
}

} // namespace

CMapEditorApp::CMapEditorApp() = default;

CMapEditorApp::~CMapEditorApp() = default;

BOOL CMapEditorApp::InitInstance(int& argc, char** argv)
{
    // The user's language and formats, but numbers stay in the C form so
    // that nothing written to a file depends on the locale.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QString::fromLatin1(plat::OrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(plat::ApplicationName));
    PlaceLog();
    try
    {
        zep::appLog.Truncate();
    }
    catch (const zep::Error&)
    {
        // The editor runs without a log rather than not at all.
    }
    WriteLog("Init...\n");
    try
    {
        if (!QCoreApplication::instance())
            m_pOwnApplication = std::make_unique<GuardedApplication>(argc, argv);
        return DoInitInstance();
    }
    catch (...)
    {
        ReportException(std::current_exception());
        return FALSE;
    }
}

void CMapEditorApp::PlaceLog()
{
    // Where a Linux program keeps such files, never the working folder. A
    // second editor running at the same time writes appLog-2.txt (and so
    // on) while the first holds the lock of appLog.txt.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return; // beside the executable, as before
    for (int n = 1; n <= 9; ++n)
    {
        const QString name = n == 1 ? QStringLiteral("appLog.txt") : QStringLiteral("appLog-%1.txt").arg(n);
        auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(name + QStringLiteral(".lock")));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0))
        {
            m_logLock = std::move(lock);
            zep::appLog.SetPath(ToStdString(QDir(folder).filePath(name)));
            return;
        }
    }
}

namespace
{

// The settings file as QSettings names it by default, worked out without
// asking QSettings (which reads the file as soon as it is made).
QString DefaultSettingsFile()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QStringLiteral("%1/%2/%3.conf")
        .arg(config, QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

// A settings file that is not a regular file (a pipe would hold the start
// forever, before any window) is passed over: the settings are kept beside
// the editor's data instead, and the log says so.
void PassOverUnreadableSettings()
{
    if (QSettings::defaultFormat() != QSettings::NativeFormat)
        return; // a path of the caller's own (tests)
    const QFileInfo file(DefaultSettingsFile());
    if ((!file.exists() && !file.isSymLink()) || file.isFile())
        return;
    const QString instead =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, instead);
    CMapEditorApp::LogLine(QStringLiteral("Warning: the settings file %1 is not a regular file; settings are kept in %2")
                               .arg(file.filePath(), instead));
}

} // namespace

BOOL CMapEditorApp::DoInitInstance()
{
    PassOverUnreadableSettings();
    translations::Install();
    QGuiApplication::setApplicationDisplayName(DocTemplateStrings::WindowTitle);
    PreLoadState();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Edits .velMap maps of the Velmor engine."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("map"), QStringLiteral("A .velMap file to open."), QStringLiteral("[map]"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save a picture of the main window to FILE once it is drawn, then quit."),
                                        QStringLiteral("FILE"));
    parser.addOption(screenshot);
    const QCommandLineOption showPane(QStringLiteral("show-pane"),
                                      QStringLiteral("Bring the pane NAME to the front first (class-view, file-view, trace-view, ...)."),
                                      QStringLiteral("NAME"));
    parser.addOption(showPane);
    const QCommandLineOption libraryFolder(QStringLiteral("library-folder"),
                                           QStringLiteral("Add a folder of model files to the object library (kept for later starts)."),
                                           QStringLiteral("DIR"));
    parser.addOption(libraryFolder);
    parser.process(QCoreApplication::arguments());

    m_startFolders = parser.values(libraryFolder);
    m_pLibraryFolders = std::make_unique<LibraryFolders>();
    m_pPreviews = std::make_unique<PreviewCache>();
    m_pDocument = std::make_unique<CMapEditorDoc>();
    QObject::connect(m_pLibraryFolders.get(), &LibraryFolders::LibraryChanged, m_pLibraryFolders.get(),
                     [doc = m_pDocument.get()] { doc->OnLibraryChanged(); });
    m_pDocManager = std::make_unique<DocumentManager>(*m_pDocument);
    m_pScripts = std::make_unique<EditorScripts>(*m_pDocument, vel::script::ScriptRuntime::DefaultExtensionsFolder());
    // Script errors belong in the log too: whoever has no console open sees them.
    QObject::connect(m_pScripts.get(), &EditorScripts::Output, m_pScripts.get(), [](const QString& text, bool error) {
        if (error)
            LogLine(QObject::tr("Script error: %1").arg(text));
    });
    const QStringList maps = parser.positionalArguments();
    if (!maps.isEmpty() && QFileInfo(maps.first()).isFile())
    {
        // Read while the window is built: on two cores the map is mostly
        // in by the time the window can show it.
        m_mapReadPath = QFileInfo(maps.first()).absoluteFilePath();
        m_mapReadTimer.start();
        m_mapRead = std::async(std::launch::async,
                               [path = ToStdString(m_mapReadPath)] { return vel::ReadMapFile(path); });
    }
    if (!ProcessShellCommand(maps.isEmpty() ? QString() : maps.first()))
        return FALSE;
    m_pMainWnd->show();
    m_pIdle = std::make_unique<IdleDriver>();
    StartAutosave();
    // With the map open: extensions may read it as they load.
    m_pScripts->LoadExtensions();
    BenchProbe::StartIfAsked();
    if (parser.isSet(showPane))
    {
        if (auto* pane = m_pMainWnd->findChild<QDockWidget*>(QStringLiteral("pane-") + parser.value(showPane)))
        {
            pane->show();
            pane->raise();
        }
    }
    if (parser.isSet(screenshot))
        TakeScreenshotAndQuit(parser.value(screenshot));
    return TRUE;
}

void CMapEditorApp::StartAutosave()
{
    m_pAutosave = std::make_unique<Autosave>(*m_pDocument);
    Autosave* autosave = m_pAutosave.get();
    m_pDocument->onMapReplaced = [autosave] { autosave->OnMapReplaced(); };
    m_pDocument->onSaved = [autosave, scripts = m_pScripts.get()](const QString& path) {
        autosave->OnSaved();
        if (scripts)
            scripts->MapSaved(path);
    };
    m_pDocument->onClosed = [autosave] { autosave->OnClosedCleanly(); };
    autosave->OnMapReplaced(); // the map open now is where backups start from
    autosave->HandleEndSignals();
    // Backups an editor left behind (it crashed, or was killed): each is
    // offered once per start.
    for (const Autosave::LeftBehind& backup : Autosave::FindLeftBehind())
    {
        const QString name = backup.original.isEmpty() ? QObject::tr("an untitled map") : backup.original;
        const QString text = QObject::tr("The editor did not end cleanly. A backup of %1 from %2 is there.")
                                 .arg(name, QLocale().toString(backup.time, QLocale::ShortFormat));
        const int choice = Messages().Choose(text, {QObject::tr("Recover"), QObject::tr("Delete"), QObject::tr("Later")});
        if (choice == 0 && !autosave->Recover(backup))
        {
            // Damaged: the reader's error was shown; it can go.
            if (Messages().Choose(QObject::tr("The backup of %1 cannot be read.").arg(name),
                                  {QObject::tr("Delete"), QObject::tr("Later")}) == 0)
                Autosave::Delete(backup);
        }
        else if (choice == 1)
            Autosave::Delete(backup);
        if (choice == 0)
            break; // one map at a time: the rest wait for the next start
    }
}

void CMapEditorApp::TakeScreenshotAndQuit(const QString& path)
{
    // Long enough for the window manager, the panes and the first frames.
    QTimer::singleShot(2500, m_pMainWnd, [this, path] {
        const QPixmap picture = m_pMainWnd->screen()->grabWindow(0, m_pMainWnd->x(), m_pMainWnd->y(),
                                                                 m_pMainWnd->frameGeometry().width(),
                                                                 m_pMainWnd->frameGeometry().height());
        if (!picture.save(path))
            WriteLog("Error: cannot write the screenshot\n");
        // Leave the loop without closing windows: closing would ask about
        // unsaved changes.
        QCoreApplication::exit(0);
    });
}

BOOL CMapEditorApp::ProcessShellCommand(const QString& mapPath)
{
    if (m_createFrame)
        m_pMainWnd = m_createFrame();
    else
    {
        auto* window = new MapEditorWindow;
        window->AddBasicMenus();
        window->resize(1024, 768);
        m_pMainWnd = window;
        CreateWorldForView(nullptr);
    }
    if (!m_pMainWnd || !m_pWorld)
        return FALSE;
    m_pDocManager->SetMainWindow(m_pMainWnd);
    // A map named on the command line that cannot be opened has been
    // reported; the editor then starts with an empty map instead.
    if (!mapPath.isEmpty() && m_pDocManager->OpenDocumentFile(mapPath))
        return TRUE;
    return m_pDocument->OnNewDocument();
}

std::unique_ptr<vel::game::IMapFile> CMapEditorApp::TakeReadMap(const QString& path, qint64* startedMsAgo)
{
    if (!m_mapRead.valid() || QFileInfo(path).absoluteFilePath() != m_mapReadPath)
        return nullptr;
    if (startedMsAgo)
        *startedMsAgo = m_mapReadTimer.elapsed();
    auto read = std::move(m_mapRead);
    return read.get();
}

BOOL CMapEditorApp::OnIdle(long count)
{
    // A pass that drew a frame asks for one more, which finds nothing
    // changed unless an input or change came meanwhile: the loop then stops
    // and the next event (input, a change to the map, a resize, an expose)
    // starts it again, so an editor left alone does not wake up at all.
    bool drewFrame = false;
    if (m_pWorld && (m_bRenderAlways || (m_pMainWnd && m_pMainWnd->isActiveWindow())))
    {
        const unsigned long long before = m_pWorld->GetFrameCount();
        m_pWorld->RunFrame();
        // A camera on its way may not have moved far enough yet to draw.
        drewFrame = m_pWorld->GetFrameCount() != before || m_pWorld->GetCamera()->IsMoving();
    }
    const BOOL more = FrameworkOnIdle(count);
    return more || drewFrame ? TRUE : FALSE;
}

BOOL CMapEditorApp::FrameworkOnIdle(long count)
{
    // Command states are brought up to date once per idle period.
    if (count == 0)
    {
        for (const auto& handler : m_idleHandlers)
            handler();
    }
    return count < 1 ? TRUE : FALSE;
}

int CMapEditorApp::Run()
{
    try
    {
        return QApplication::exec();
    }
    catch (...)
    {
        ReportException(std::current_exception());
        return QApplication::exec();
    }
}

int CMapEditorApp::ExitInstance()
{
    m_pIdle.reset();
    if (m_pDocument && m_pWorld)
        m_pDocument->OnCloseDocument();
    if (m_pDocument)
    {
        m_pDocument->onMapReplaced = m_pDocument->onClosed = nullptr;
        m_pDocument->onSaved = nullptr;
    }
    m_pAutosave.reset();
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    m_pScripts.reset(); // its engine's handlers may name the document
    ReleaseWorld();
    m_pDocManager.reset();
    m_pDocument.reset();
    m_pPreviews.reset();
    m_pLibraryFolders.reset();
    WriteLog("Exit\n");
    m_logLock.reset(); // unlocked while its folder is surely still there
    // Qt's objects go before the application object that they need.
    for (auto& [name, menu] : m_contextMenus)
        delete menu;
    m_contextMenus.clear();
    m_pOwnApplication.reset();
    return 0;
}

void CMapEditorApp::PreLoadState()
{
    if (!m_contextMenus.empty())
        return;
    m_contextMenus[QStringLiteral("Edit")] =
        MakeMenu(QStringLiteral("Edit"), {{QT_TRANSLATE_NOOP("ContextMenu", "Cu&t\tCtrl+X"), 57635}, {QT_TRANSLATE_NOOP("ContextMenu", "&Copy\tCtrl+C"), 57634}, {QT_TRANSLATE_NOOP("ContextMenu", "&Paste\tCtrl+V"), 57637}});
    m_contextMenus[QStringLiteral("Explorer")] =
        MakeMenu(QStringLiteral("Explorer"), {{QT_TRANSLATE_NOOP("ContextMenu", "&Open"), 136},
                                              {QT_TRANSLATE_NOOP("ContextMenu", "Open &With...."), 137},
                                              {nullptr, 0},
                                              {QT_TRANSLATE_NOOP("ContextMenu", "&Compile"), 138},
                                              {nullptr, 0},
                                              {QT_TRANSLATE_NOOP("ContextMenu", "Cu&t\tCtrl+X"), 57635},
                                              {QT_TRANSLATE_NOOP("ContextMenu", "&Copy\tCtrl+C"), 57634},
                                              {QT_TRANSLATE_NOOP("ContextMenu", "&Remove"), 57632},
                                              {nullptr, 0},
                                              {QT_TRANSLATE_NOOP("ContextMenu", "&Properties..."), 135}});
}

QMenu* CMapEditorApp::GetContextMenu(const QString& name) const
{
    const auto it = m_contextMenus.find(name);
    return it == m_contextMenus.end() ? nullptr : it->second;
}

void CMapEditorApp::LogLine(const QString& text)
{
    WriteLog((text.toStdString() + "\n").c_str());
}

void CMapEditorApp::ReportWarning(const QString& text)
{
    WriteLog(("Warning: " + text.toStdString() + "\n").c_str());
    if (m_pMainWnd)
        m_pMainWnd->statusBar()->showMessage(text, 15000);
}

void CMapEditorApp::ShowPane(const QString& objectName)
{
    if (QDockWidget* pane = m_pMainWnd ? m_pMainWnd->findChild<QDockWidget*>(objectName) : nullptr)
    {
        pane->show();
        pane->raise();
    }
}

void CMapEditorApp::ShowStatus(const QString& text)
{
    if (m_pMainWnd)
        m_pMainWnd->statusBar()->showMessage(text, 5000);
}

void CMapEditorApp::OnAppAbout()
{
    CAboutDlg aboutDlg(m_pMainWnd);
    aboutDlg.DoModal();
}

void CMapEditorApp::CreateWorldForView(QWidget* view)
{
    vel::game::IView::Desc desc;
    desc.window = dynamic_cast<vel::IRenderSurface*>(view);
    desc.width = 800;
    desc.height = 600;
    desc.flag = false;
    if (m_pWorld)
        return;
    m_pWorld = vel::CreateWorld(desc, false);
    m_pWorld->Initialize();
    if (m_pDocument)
        m_pDocument->SetWorld(m_pWorld);
    // The folders' models are read on a worker while the window comes up;
    // the built-in library serves until they are in.
    if (m_pLibraryFolders)
    {
        m_pLibraryFolders->ApplyKindDefinitions(m_pWorld);
        m_pLibraryFolders->ReadInBackground(m_pWorld, m_startFolders);
    }
    if (m_pIdle)
        m_pIdle->Wake();
}

void CMapEditorApp::ReleaseWorld()
{
    if (m_pWorld)
    {
        if (m_pPreviews)
            m_pPreviews->Restart(nullptr); // it draws with the world's models
        if (m_pDocument)
            m_pDocument->SetWorld(nullptr);
        m_pWorld->Shutdown();
        vel::ReleaseWorld(m_pWorld);
        m_pWorld = nullptr;
    }
    m_pWorldView = nullptr;
}

void RunGuarded(const std::function<void()>& command)
{
    try
    {
        command();
    }
    catch (...)
    {
        theApp.ReportException(std::current_exception());
    }
}

// The engine's and the document's messages a designer meets in a box, for
// the translations (the log keeps them in English).
[[maybe_unused]] const char* const EngineMessages[] = {
    QT_TRANSLATE_NOOP("EngineMessages", "It's used by path"),
};

void CMapEditorApp::ReportException(std::exception_ptr error)
{
    QString text;
    try
    {
        std::rethrow_exception(error);
    }
    catch (const zep::Error& e)
    {
        // It logged itself (in English) when it was made; the box speaks
        // the window's language.
        text = QCoreApplication::translate("EngineMessages", e.what());
    }
    catch (const std::exception& e)
    {
        WriteLog("stdError: ");
        WriteLog(e.what());
        WriteLog("\n");
        text = ToCString(e.what());
    }
    catch (...)
    {
        WriteLog("undefError\n");
        text = QStringLiteral("undefError");
    }
    AfxMessageBox(text, MB_ICONERROR);
}
