#pragma once

#include <QCoreApplication>

#include <QObject>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;
class CMapEditorDoc;

// New, Open, Save, Save As, Close and the recent files of the one map
// document, with the "save changes?" prompt and the window title.
class DocumentManager : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(DocumentManager)
public:
    static constexpr int MaxRecentFiles = 4;

    explicit DocumentManager(CMapEditorDoc& document);

    // Actions for menus and toolbars, with the usual shortcuts.
    QAction* NewAction() const { return m_new; }
    QAction* OpenAction() const { return m_open; }
    QAction* SaveAction() const { return m_save; }
    QAction* SaveAsAction() const { return m_saveAs; }
    QAction* CloseAction() const { return m_close; }
    // Fills `menu` with the recent files now and whenever they change.
    void AttachRecentFilesMenu(QMenu* menu);

    // The window whose title follows the document.
    void SetMainWindow(QMainWindow* window);

    bool OnFileNew();
    bool OnFileOpen();
    bool OpenDocumentFile(const QString& path);
    bool OnFileSave();
    bool OnFileSaveAs();
    // Asks whether to save a modified map; false when the user cancels.
    bool SaveModified();
    // For the main window's close: false keeps the window open.
    bool CanCloseFrame();

    QStringList RecentFiles() const;

private:
    bool DoSave(const QString& path);
    // The map now lives at `path`: its name and the recent files follow.
    bool TakeName(const QString& path);
    void AddRecentFile(const QString& path);
    void FillRecentMenu();
    void UpdateTitle();

    CMapEditorDoc& m_doc;
    QMainWindow* m_window = nullptr;
    QMenu* m_recentMenu = nullptr;
    QAction* m_new;
    QAction* m_open;
    QAction* m_save;
    QAction* m_saveAs;
    QAction* m_close;
};
