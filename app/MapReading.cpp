#include "app/MapReading.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>

#include "app/MapEditorApp.h"
#include "app/QtStrings.h"
#include "engine/Engine.h"

namespace
{

// Runs `work` on a worker thread while the window goes on painting; after
// half a second a dialog shows the share `work` reports (Cancel only when
// `cancellable`: `work` is then told to stop by its progress call's
// answer). Before the dialog shows no input is taken; the input waits.
// Rethrows what `work` threw; true when it was cancelled.
bool RunWithProgress(const QString& text, const char* objectName, QWidget* parent, bool cancellable,
                     const std::function<void(const std::function<bool(double)>&)>& work)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto done = std::make_shared<std::atomic<int>>(0); // per mille
    std::future<void> running = std::async(std::launch::async, [work, stop, done] {
        work([stop, done](double share) {
            done->store(static_cast<int>(share * 1000));
            return !stop->load();
        });
    });
    QProgressDialog progress(text, cancellable ? QObject::tr("Cancel") : QString(), 0, 1000, parent);
    progress.setObjectName(QString::fromLatin1(objectName));
    if (!cancellable)
        progress.setCancelButton(nullptr);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setValue(0); // from here the half second counts
    using namespace std::chrono_literals;
    while (running.wait_for(15ms) != std::future_status::ready)
    {
        if (progress.wasCanceled())
            stop->store(true);
        progress.setValue(done->load());
        QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
    }
    try
    {
        running.get();
        return false;
    }
    catch (...)
    {
        if (!stop->load())
            throw;
        return true;
    }
}

} // namespace

std::unique_ptr<vel::game::IMapFile> ReadMapWithProgress(const QString& path, QWidget* parent, bool& cancelled)
{
    cancelled = false;
    // Without a window system (command-line use, tests of the document
    // alone) there is nothing to show: the read runs here.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return vel::ReadMapFile(ToStdString(path));
    std::unique_ptr<vel::game::IMapFile> read;
    cancelled = RunWithProgress(QObject::tr("Opening %1...").arg(QFileInfo(path).fileName()), "open-progress", parent, true,
                                [&read, file = ToStdString(path)](const std::function<bool(double)>& progress) {
                                    read = vel::ReadMapFile(file, progress);
                                });
    return cancelled ? nullptr : std::move(read);
}

std::string SaveSnapshotWithProgress(const vel::edit::IMapSnapshot& snapshot, const QString& path,
                                     bool replaceReadOnly, QWidget* parent)
{
    const std::string file = ToStdString(path);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return snapshot.SaveAs(file, replaceReadOnly, {});
    std::string warning;
    RunWithProgress(QObject::tr("Saving %1...").arg(QFileInfo(path).fileName()), "save-progress", parent, false,
                    [&](const std::function<bool(double)>& progress) {
                        warning = snapshot.SaveAs(file, replaceReadOnly, [&progress](double share) { progress(share); });
                    });
    return warning;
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
