#include "app/MapReading.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <atomic>
#include <chrono>
#include <future>

#include "app/MapEditorApp.h"
#include "app/QtStrings.h"
#include "engine/Engine.h"

std::unique_ptr<vel::game::IMapFile> ReadMapWithProgress(const QString& path, QWidget* parent, bool& cancelled)
{
    cancelled = false;
    // Without a window system (command-line use, tests of the document
    // alone) there is nothing to show: the read runs here.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return vel::ReadMapFile(ToStdString(path));
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto done = std::make_shared<std::atomic<int>>(0); // per mille
    std::future<std::unique_ptr<vel::game::IMapFile>> read =
        std::async(std::launch::async, [file = ToStdString(path), stop, done] {
            return vel::ReadMapFile(file, [stop, done](double share) {
                done->store(static_cast<int>(share * 1000));
                return !stop->load();
            });
        });
    QProgressDialog progress(QObject::tr("Opening %1...").arg(QFileInfo(path).fileName()), QObject::tr("Cancel"), 0,
                             1000, parent);
    progress.setObjectName(QStringLiteral("open-progress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setValue(0); // from here the half second counts
    using namespace std::chrono_literals;
    while (read.wait_for(15ms) != std::future_status::ready)
    {
        if (progress.wasCanceled())
            stop->store(true);
        progress.setValue(done->load());
        // Painting goes on; input reaches only the dialog once it shows
        // (before that, none is taken: the open is under way).
        QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
    }
    try
    {
        return read.get();
    }
    catch (...)
    {
        if (!stop->load())
            throw;
        cancelled = true;
        return nullptr;
    }
}

struct FileWorkProgress::Dialog
{
    QProgressDialog dialog;
    Dialog(const QString& text, QWidget* parent) : dialog(text, QString(), 0, 1000, parent) {}
};

FileWorkProgress::FileWorkProgress(const QString& text, QWidget* parent)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !theApp.m_pWorld)
        return;
    m_dialog = std::make_unique<Dialog>(text, parent);
    QProgressDialog& dialog = m_dialog->dialog;
    dialog.setObjectName(QStringLiteral("file-work-progress"));
    dialog.setCancelButton(nullptr);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(500);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    theApp.m_pWorld->SetFileProgress([&dialog](double share) {
        dialog.setValue(static_cast<int>(share * 1000));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

FileWorkProgress::~FileWorkProgress()
{
    if (m_dialog && theApp.m_pWorld)
        theApp.m_pWorld->SetFileProgress({});
}
