#include "app/PreviewCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

#include "app/QtStrings.h"
#include "engine/Engine.h"

namespace
{

// Raised when previews are drawn differently, so old pictures are not reused.
constexpr int PreviewVersion = 2;

QString Folder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("previews"));
}

} // namespace

PreviewCache::PreviewCache(QObject* parent) : QObject(parent) {}

PreviewCache::~PreviewCache()
{
    Stop();
}

QIcon PreviewCache::Placeholder()
{
    return QIcon(QStringLiteral(":/icons/tree-object.svg"));
}

QIcon PreviewCache::Missing()
{
    return QIcon(QStringLiteral(":/icons/preview-missing.svg"));
}

void PreviewCache::Stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    m_stopping = false;
}

void PreviewCache::Restart(vel::game::IWorld* world)
{
    Stop();
    m_maker.reset();
    if (!world)
        return;
    m_maker = world->GetEdit()->CreatePreviewMaker();
    QDir().mkpath(Folder());
    m_worker = std::thread([this] { Work(); });
}

QString PreviewCache::CachedFile(const ObjHandle<vel::edit::ILibraryObject>& kind) const
{
    const QString source = ToCString(kind->GetSourceFile());
    QString identity = ToCString(kind->GetKey()) + QLatin1Char('\n') + source;
    if (!source.isEmpty())
    {
        const QFileInfo file(source);
        identity += QStringLiteral("\n%1\n%2").arg(file.size()).arg(file.lastModified().toMSecsSinceEpoch());
    }
    identity += QStringLiteral("\n%1 %2").arg(PreviewVersion).arg(Size);
    const QByteArray hash = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(Folder()).filePath(QString::fromLatin1(hash) + QStringLiteral(".png"));
}

QString PreviewCache::Request(const ObjHandle<vel::edit::ILibraryObject>& kind)
{
    const QString file = CachedFile(kind);
    // Only a regular file is shown: a pipe in its place would hold the
    // window forever. Anything else there is drawn anew (and not kept).
    if (QFileInfo(file).isFile())
        return file;
    if (m_maker)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back({kind->GetKey(), file});
        }
        m_wake.notify_one();
    }
    return {};
}

QIcon PreviewCache::IconFor(const ObjHandle<vel::edit::ILibraryObject>& kind)
{
    const QString file = Request(kind);
    return file.isEmpty() ? Placeholder() : QIcon(file);
}

void PreviewCache::Work()
{
    for (;;)
    {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        std::vector<unsigned char> rgba;
        QString written;
        // Drawn at twice the size and scaled down: smooth edges without
        // asking the renderer for multisampling.
        constexpr int Drawn = Size * 2;
        if (m_maker->Render(job.key, Drawn, rgba))
        {
            const QImage picture = QImage(rgba.data(), Drawn, Drawn, QImage::Format_RGBA8888)
                                       .scaled(Size, Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Written aside and renamed, so a reader never sees half a file.
            // Nothing is written over what is not a regular file (a pipe
            // would hold this thread, and the editor's exit, forever).
            const QString part = job.file + QStringLiteral(".part");
            const auto blocked = [](const QString& path) {
                const QFileInfo info(path);
                return (info.exists() || info.isSymLink()) && !info.isFile();
            };
            if (blocked(part) || blocked(job.file))
                ;
            else if (picture.save(part, "PNG") && QFile::rename(part, job.file))
                written = job.file;
            else
                QFile::remove(part);
        }
        const QString key = ToCString(job.key);
        QMetaObject::invokeMethod(this, [this, key, written] {
            if (!written.isEmpty())
                ++m_drawn;
            emit Ready(key, written);
        }, Qt::QueuedConnection);
    }
    m_maker.reset(); // its OpenGL context goes on the thread that made it
}
