// Files the editor reads that it did not just write are read only when
// they are regular files: a pipe in their place never holds the start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "app/Autosave.h"

namespace
{

TEST(HostileFiles, APipeInPlaceOfABackupsInfoIsPassedOver)
{
    QTemporaryDir data;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QDir().mkpath(Autosave::Folder());
    const QString backup = Autosave::Folder() + QStringLiteral("/level-0123456789ab.velMap");
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(backup + QStringLiteral(".info")).constData(), 0600), 0);
    const std::vector<Autosave::LeftBehind> found = Autosave::FindLeftBehind();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].backup, backup);
    EXPECT_TRUE(found[0].original.isEmpty());
    qputenv("XDG_DATA_HOME", previous);
}

} // namespace
