/*
 * Passes the files that reach the main window, and its closing, to the document manager. Drag and
 * drop share one filter, so a drag is accepted only when it holds a path the drop would try to
 * open. The basic menus take their file actions from the manager, so it must exist before they are
 * built.
 */
#include "app/MapEditorWindow.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include "app/DocumentManager.h"
#include "app/MapEditorApp.h"
#include "app/StandardKeys.h"

namespace
{

// The first local .velMap file among the dropped ones.
QString DroppedMap(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl& url : data->urls())
    {
        // The first match wins and later files are ignored; remote URLs are skipped, and the
        // ending matches in upper or lower case.
        if (url.isLocalFile() && url.toLocalFile().endsWith(DocTemplateStrings::FilterExtension, Qt::CaseInsensitive))
            return url.toLocalFile();
    }
    return QString();
}

} // namespace

MapEditorWindow::MapEditorWindow(QWidget* parent) : QMainWindow(parent)
{
    setAcceptDrops(true);
}

void MapEditorWindow::AddBasicMenus()
{
    DocumentManager* docs = theApp.GetDocManager();
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(docs->NewAction());
    file->addAction(docs->OpenAction());
    file->addAction(docs->SaveAction());
    file->addAction(docs->SaveAsAction());
    file->addSeparator();
    docs->AttachRecentFilesMenu(file->addMenu(tr("Recent &Files")));
    file->addSeparator();
    QAction* exit = file->addAction(tr("E&xit"), this, &QWidget::close);
    exit->setShortcuts(StandardKeys(QKeySequence::Quit));
    exit->setData(57665);
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QAction* about = help->addAction(tr("&About MapEditor..."), [] { theApp.OnAppAbout(); });
    about->setData(57664);
}

void MapEditorWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers the drop only if the drag was accepted on entering.
    if (!DroppedMap(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MapEditorWindow::dropEvent(QDropEvent* event)
{
    if (OpenDropped(event->mimeData()))
        event->acceptProposedAction();
}

bool MapEditorWindow::OpenDropped(const QMimeData* data)
{
    const QString path = DroppedMap(data);
    return !path.isEmpty() && theApp.GetDocManager()->OpenDocumentFile(path);
}

void MapEditorWindow::closeEvent(QCloseEvent* event)
{
    // Without a document manager there is nothing to ask, and the window closes.
    if (theApp.GetDocManager() && !theApp.GetDocManager()->CanCloseFrame())
    {
        event->ignore();
        return;
    }
    event->accept();
}
