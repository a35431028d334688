#pragma once

#include <QString>
#include <memory>
#include <string>

class QWidget;

namespace vel::game
{
class IMapFile;
}
namespace vel::edit
{
class IMapSnapshot;
}

// Reads a map file on a worker thread while the window goes on painting.
// A read that takes more than half a second shows its progress (the share
// of the file read) in a dialog whose Cancel stops it: then `cancelled` is
// set and nothing is returned. Throws zep::Error for a file that cannot be
// read, as the engine's load does.
std::unique_ptr<vel::game::IMapFile> ReadMapWithProgress(const QString& path, QWidget* parent, bool& cancelled);

// Writes a snapshot of the map as the user's save does (see
// IMapSnapshot::SaveAs) on a worker thread while the window goes on
// painting; after half a second a dialog shows the share written. Input
// waits until the file is written. Returns the save's warning, or "";
// throws what the save threw (the old file is then as it was).
std::string SaveSnapshotWithProgress(const vel::edit::IMapSnapshot& snapshot, const QString& path,
                                     bool replaceReadOnly, QWidget* parent);

// For the life of long file work on the UI thread (a save, reading library
// folders): its progress in a dialog showing `text` after half a second,
// the window painting meanwhile. No cancel: such work is not left half done.
class FileWorkProgress
{
public:
    FileWorkProgress(const QString& text, QWidget* parent);
    ~FileWorkProgress();

private:
    struct Dialog;
    std::unique_ptr<Dialog> m_dialog;
};
