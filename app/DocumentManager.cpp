/*
 * Drives the file commands of the single open map and keeps the recent files menu and the window
 * title in step with it. Commands that replace the map go through SaveModified first and stop when
 * it returns false. A successful open or save ends in TakeName, which sets the path and updates
 * the recent list. The title follows through the document's callback, so no command sets it
 * directly.
 */
#include "app/DocumentManager.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "app/DialogFolders.h"
#include "app/MessageService.h"
#include "app/StandardKeys.h"

namespace
{

const char* const RecentKey = "Recent File List";

QAction* MakeAction(QObject* parent, const QString& text, QKeySequence::StandardKey key, int id)
{
    auto* action = new QAction(text, parent);
    action->setShortcuts(StandardKeys(key));
    action->setData(id);
    return action;
}

} // namespace

DocumentManager::DocumentManager(CMapEditorDoc& document) : m_doc(document)
{
    m_new = MakeAction(this, tr("&New"), QKeySequence::New, 57600);
    m_open = MakeAction(this, tr("&Open..."), QKeySequence::Open, 57601);
    m_save = MakeAction(this, tr("&Save"), QKeySequence::Save, 57603);
    m_saveAs = MakeAction(this, tr("Save &As..."), QKeySequence::SaveAs, 57604);
    m_close = MakeAction(this, tr("&Close"), QKeySequence::Close, 57602);
    connect(m_new, &QAction::triggered, this, [this] { OnFileNew(); });
    connect(m_open, &QAction::triggered, this, [this] { OnFileOpen(); });
    connect(m_save, &QAction::triggered, this, [this] { OnFileSave(); });
    connect(m_saveAs, &QAction::triggered, this, [this] { OnFileSaveAs(); });
    // One map at a time: closing it leaves a new empty one.
    connect(m_close, &QAction::triggered, this, [this] { OnFileNew(); });
    // The document holds a single callback; assigning another one elsewhere would stop the title
    // from following.
    m_doc.onTitleChanged = [this] { UpdateTitle(); };
}

void DocumentManager::SetMainWindow(QMainWindow* window)
{
    m_window = window;
    // UpdateTitle does nothing until there is a window, so the title is set here for changes that
    // came earlier.
    UpdateTitle();
}

void DocumentManager::AttachRecentFilesMenu(QMenu* menu)
{
    m_recentMenu = menu;
    FillRecentMenu();
}

bool DocumentManager::OnFileNew()
{
    if (!SaveModified())
        return false;
    return m_doc.OnNewDocument();
}

bool DocumentManager::OnFileOpen()
{
    const QString path =
        Messages().OpenFileName(tr("Open"), DocTemplateStrings::FilterName, DialogStartFolder(m_doc.GetPathName()));
    // A cancelled dialog gives an empty path, which is ignored here and ends the command below.
    // The folder is kept before the map is opened, so it is remembered even if opening fails.
    RememberDialogChoice(path);
    return !path.isEmpty() && OpenDocumentFile(path);
}

bool DocumentManager::OpenDocumentFile(const QString& path)
{
    // Asked after the file was chosen, so cancelling the file dialog never brings up the save
    // question.
    if (!SaveModified())
        return false;
    // The name is taken only once the document has opened the file; a failed open leaves the
    // recent list as it was.
    return m_doc.OnOpenDocument(path) && TakeName(path);
}

bool DocumentManager::OnFileSave()
{
    // A map without a file has an empty path, which makes DoSave ask for a name just as Save As
    // does.
    return DoSave(m_doc.GetPathName());
}

bool DocumentManager::OnFileSaveAs()
{
    return DoSave(QString());
}

bool DocumentManager::DoSave(const QString& knownPath)
{
    QString path = knownPath;
    if (path.isEmpty())
    {
        // The map's own name where it has one; in its folder, else where
        // the dialogs start.
        const QString name = m_doc.GetPathName().isEmpty()
                                 ? DocTemplateStrings::UntitledFileName + DocTemplateStrings::FilterExtension
                                 : QFileInfo(m_doc.GetPathName()).fileName();
        const QString suggested = QDir(DialogStartFolder(m_doc.GetPathName())).filePath(name);
        path = Messages().SaveFileName(tr("Save As"), suggested, DocTemplateStrings::FilterName);
        if (path.isEmpty())
            return false;
        RememberDialogChoice(path);
        // Compared without regard to case, so a name typed with the extension in capitals does not
        // get a second one.
        if (!path.endsWith(DocTemplateStrings::FilterExtension, Qt::CaseInsensitive))
            path += DocTemplateStrings::FilterExtension;
    }
    // On failure the document keeps its name and stays modified.
    return m_doc.OnSaveDocument(path) && TakeName(path);
}

bool DocumentManager::TakeName(const QString& path)
{
    m_doc.SetPathName(path);
    // Reads the path back from the document because SetPathName made it absolute. Relative and
    // absolute spellings of one file then share a single entry.
    AddRecentFile(m_doc.GetPathName());
    return true;
}

bool DocumentManager::SaveModified()
{
    if (!m_doc.IsModified())
        return true;
    switch (AfxMessageBox(tr("Save changes to %1?").arg(m_doc.GetTitle()), MB_YESNOCANCEL | MB_ICONQUESTION))
    {
    // A save that fails or is cancelled in its dialog returns false too, so the caller does not go
    // on and lose the changes.
    case IDYES: return OnFileSave();
    case IDNO: return true;
    default: return false;
    }
}

bool DocumentManager::CanCloseFrame()
{
    if (!SaveModified())
        return false;
    // Reached only when the changes were saved or given up, so the document is never told to close
    // while the window stays open.
    m_doc.OnCloseDocument();
    return true;
}

QStringList DocumentManager::RecentFiles() const
{
    return QSettings().value(RecentKey).toStringList();
}

void DocumentManager::AddRecentFile(const QString& path)
{
    QStringList files = RecentFiles();
    // Removing before prepending moves a known file to the front instead of listing it twice. With
    // a, b, c, d kept, opening c gives c, a, b, d; opening e instead gives e, a, b, c and drops d.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > MaxRecentFiles)
        files.removeLast();
    QSettings().setValue(RecentKey, files);
    FillRecentMenu();
}

void DocumentManager::FillRecentMenu()
{
    if (!m_recentMenu)
        return;
    m_recentMenu->clear();
    const QStringList files = RecentFiles();
    for (int i = 0; i < files.size(); ++i)
    {
        const QString path = files[i];
        // The ampersand makes the number the entry's access key, counted from 1.
        QAction* action = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        action->setData(57616 + i);
        connect(action, &QAction::triggered, this, [this, path] { OpenDocumentFile(path); });
    }
    m_recentMenu->setEnabled(!files.isEmpty());
}

void DocumentManager::UpdateTitle()
{
    if (!m_window)
        return;
    // Qt shows the [*] mark as an asterisk while the window is flagged modified and hides it
    // otherwise. The title is set first because setWindowModified expects the mark to be there.
    m_window->setWindowTitle(m_doc.GetTitle() + QStringLiteral("[*] - ") + DocTemplateStrings::WindowTitle);
    m_window->setWindowModified(m_doc.IsModified());
}
