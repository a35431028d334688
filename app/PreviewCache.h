#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Library.h"

namespace vel::game
{
class IWorld;
}

// Pictures of the library's kinds for the Class View: drawn by the
// engine's preview maker on a thread of their own, never on the UI thread,
// and kept as PNG files in the cache folder (QStandardPaths::CacheLocation,
// "previews/"), named by a hash of the kind, its model file's path, size
// and modification time; so a second start with the same folders shows
// them at once, and a model file that changed is drawn again.
class PreviewCache : public QObject
{
    Q_OBJECT
public:
    static constexpr int Size = 64;

    explicit PreviewCache(QObject* parent = nullptr);
    ~PreviewCache() override;

    // Draws from the library the world has now (call after it changed);
    // pictures asked for before are dropped unless already drawn.
    void Restart(vel::game::IWorld* world);
    // The file of the kind's picture when it is in the cache; otherwise
    // empty now, and Ready once it is drawn.
    QString Request(const ObjHandle<vel::edit::ILibraryObject>& kind);
    // The same as an icon (the placeholder while there is no picture).
    QIcon IconFor(const ObjHandle<vel::edit::ILibraryObject>& kind);
    // The file the kind's picture is kept in (it may not exist yet).
    QString CachedFile(const ObjHandle<vel::edit::ILibraryObject>& kind) const;
    static QIcon Placeholder();
    // For a kind whose picture could not be drawn.
    static QIcon Missing();
    // Pictures drawn by this cache so far (not read from the folder).
    int Drawn() const { return m_drawn; }

signals:
    // The picture of `kindKey` is in `file` now; empty when it could not
    // be drawn (the placeholder stays).
    void Ready(const QString& kindKey, const QString& file);

private:
    struct Job
    {
        std::string key;
        QString file;
    };
    void Work();
    void Stop();

    std::unique_ptr<vel::edit::IPreviewMaker> m_maker;
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    int m_drawn = 0;
};
