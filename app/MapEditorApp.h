#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>

#include "app/EditorContext.h"
#include "app/RunGuarded.h"
#include "platform/Types.h"

class QApplication;
class QLockFile;
class QMainWindow;
class QMenu;
class QWidget;
class Autosave;
class CMapEditorDoc;
class DocumentManager;
class IdleDriver;
class LibraryFolders;
class PreviewCache;
class EditorScripts;

namespace vel::game
{
class IMapFile;
class IWorld;
}

// The document template's texts.
struct DocTemplateStrings
{
    static inline const QString WindowTitle = QStringLiteral("MapEditor");
    static inline const QString NewFileName = QStringLiteral("MapEditor");
    // The name Save As offers for a map that has none yet.
    static inline const QString UntitledFileName = QStringLiteral("Untitled");
    static inline const QString FilterName = QStringLiteral("MapEditor Files (*.velMap)");
    static inline const QString FilterExtension = QStringLiteral(".velMap");
    static inline const QString FileTypeId = QStringLiteral("MapEditor.Document");
};

// The process: start-up, the idle render loop, the engine world, shut-down.
class CMapEditorApp final : public EditorContext
{
public:
    CMapEditorApp();
    ~CMapEditorApp();

    // Guarded start-up; TRUE when the main window is up.
    BOOL InitInstance(int& argc, char** argv);
    BOOL DoInitInstance();
    // One engine frame per idle pass; TRUE asks for more idle time.
    BOOL OnIdle(long count);
    // The event loop; an exception that escapes it is reported and the loop
    // runs once more.
    int Run();
    int ExitInstance();

    void PreLoadState();
    void LoadCustomState() {}
    void SaveCustomState() {}
    void OnAppAbout();
    // Something the user should know that is not an error: a "Warning:"
    // line in the log and a message in the status bar.
    void ReportWarning(const QString& text);
    // A line of the application log (its file and the Output pane's Log
    // tab): what a designer wants to read about the editor's work.
    static void LogLine(const QString& text);
    // Timed backups of the map, and the offer of those a crash left behind.
    void StartAutosave();

    // Makes the world on `view` (headless when it is null or draws nothing)
    // unless a world exists.
    void CreateWorldForView(QWidget* view);
    // Shuts the world down and lets it go; the document is told first.
    void ReleaseWorld();

    // The guard's report: an error box, and a log line for what did not log
    // itself ("stdError: ..." or "undefError").
    void ReportException(std::exception_ptr error);

    // A context menu registered by PreLoadState ("Edit", "Explorer").
    QMenu* GetContextMenu(const QString& name) const;

    // Idle work of the frame (command states), run by the framework's idle step.
    void AddIdleHandler(std::function<void()> handler) override { m_idleHandlers.push_back(std::move(handler)); }

    // EditorContext
    CMapEditorDoc* Document() const override { return GetDocument(); }
    DocumentManager* Documents() const override { return GetDocManager(); }
    LibraryFolders* Library() const override { return GetLibraryFolders(); }
    Autosave* Backups() const override { return GetAutosave(); }
    PreviewCache* Previews() const override { return m_pPreviews.get(); }
    EditorScripts* Scripts() const override { return m_pScripts.get(); }
    QMenu* ContextMenu(const QString& name) const override { return GetContextMenu(name); }
    void ShowAbout() override { OnAppAbout(); }
    void ShowPane(const QString& objectName) override;
    void ShowStatus(const QString& text) override;
    void Log(const QString& line) override { LogLine(line); }
    // Makes the main window; a plain one when nothing is set.
    std::function<QMainWindow*()> m_createFrame;

    CMapEditorDoc* GetDocument() const { return m_pDocument.get(); }
    // The map named at start is read on a worker thread while the window is
    // being built; opening that file takes the read (once). Null for any
    // other file. Rethrows what the read threw.
    // `startedMsAgo` (when given) is set to how long ago that read began.
    std::unique_ptr<vel::game::IMapFile> TakeReadMap(const QString& path, qint64* startedMsAgo = nullptr);
    DocumentManager* GetDocManager() const { return m_pDocManager.get(); }
    LibraryFolders* GetLibraryFolders() const { return m_pLibraryFolders.get(); }
    Autosave* GetAutosave() const { return m_pAutosave.get(); }
    QMainWindow* GetMainWnd() const { return m_pMainWnd; }

    QWidget* m_pWorldView = nullptr;
    vel::game::IWorld* m_pWorld = nullptr;
    bool m_bRenderAlways = true;
    BOOL m_bHiColorIcons = TRUE;

private:
    BOOL FrameworkOnIdle(long count);
    BOOL ProcessShellCommand(const QString& mapPath);
    void TakeScreenshotAndQuit(const QString& path);

    std::unique_ptr<QApplication> m_pOwnApplication;
    std::unique_ptr<CMapEditorDoc> m_pDocument;
    std::unique_ptr<DocumentManager> m_pDocManager;
    std::unique_ptr<IdleDriver> m_pIdle;
    std::unique_ptr<Autosave> m_pAutosave;
    std::unique_ptr<LibraryFolders> m_pLibraryFolders;
    std::unique_ptr<PreviewCache> m_pPreviews;
    std::unique_ptr<EditorScripts> m_pScripts;
    QStringList m_startFolders; // --library-folder on the command line
    // The log's place in the data folder, held while the editor runs.
    void PlaceLog();
    std::unique_ptr<QLockFile> m_logLock;
    std::future<std::unique_ptr<vel::game::IMapFile>> m_mapRead;
    QString m_mapReadPath;
    QElapsedTimer m_mapReadTimer;
    QMainWindow* m_pMainWnd = nullptr;
    std::map<QString, QMenu*> m_contextMenus;
    std::vector<std::function<void()>> m_idleHandlers;
};

extern CMapEditorApp theApp;
