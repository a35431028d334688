// Figures of the object library pane: a folder of 500 models opened with
// their previews cached, one preview drawn on the software renderer, and
// the filter over 5,000 kinds.
//   library_bench   (run with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/MapEditorDoc.h"
#include "app/PreviewCache.h"
#include "bench/FilterTyping.h"
#include "engine/Engine.h"
#include "frame/ViewTree.h"
#include "tests/support/StandalonePane.h"
#include "panes/ClassView.h"

using Clock = std::chrono::steady_clock;

namespace
{

double Millis(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// `count` small models in groups of 50 ("Group 3/Model 0123.obj").
void WriteModels(const QString& folder, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const QString group = QStringLiteral("%1/Group %2").arg(folder).arg(i / 50);
        QDir().mkpath(group);
        QFile obj(QStringLiteral("%1/Model %2.obj").arg(group).arg(i, 4, 10, QLatin1Char('0')));
        if (!obj.open(QIODevice::WriteOnly))
            return;
        const float h = 1.0f + static_cast<float>(i % 7) * 0.3f;
        obj.write(QStringLiteral("v 0 0 0\nv 1 0 0\nv 0 %1 0\nv 0 0 1\nf 1 2 3\nf 1 3 4\nf 1 4 2\nf 2 4 3\n").arg(h).toUtf8());
    }
}

// Until every kind of the tree has its picture.
void WaitForPreviews(CClassView& pane, int kinds)
{
    QSignalSpy ready(pane.Previews(), &PreviewCache::Ready);
    QElapsedTimer waited;
    waited.start();
    while (ready.count() < kinds && waited.elapsed() < 300000)
        ready.wait(1000);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    QApplication application(argc, argv);
    const QString small = home.filePath("library-500"), large = home.filePath("library-5000");
    WriteModels(small, 500);
    WriteModels(large, 5000);

    StandaloneEditor editor; // a document on a world of its own, as the panes are handed it
    vel::edit::IEdit* edit = editor.Document()->GetWorld()->GetEdit();
    edit->SetMeshCacheFolder(home.filePath("cache/meshes").toStdString()); // as LibraryFolders sets it
    CMapEditorDoc& doc = *editor.Document();
    CClassView pane(editor);
    pane.resize(300, 800);
    pane.show();
    pane.SetDocument(&doc);

    int builtIn = 0;
    for (QTreeWidgetItemIterator it(pane.Tree()); *it; ++it)
        builtIn += (*it)->childCount() == 0 ? 1 : 0;
    // Every preview drawn once, which also times them.
    auto start = Clock::now();
    edit->SetLibraryFolders({small.toStdString()});
    pane.FillLibraryTree();
    WaitForPreviews(pane, 500 + builtIn);
    const double drawing = Millis(start);
    std::printf("%-44s %8.1f ms  (goal < 50 ms)\n", "one preview, 64x64, software renderer", drawing / (500 + builtIn));

    // A second start with the same folder: read, listed, pictures from the cache.
    std::vector<double> opens;
    for (int run = 0; run < 3; ++run)
    {
        start = Clock::now();
        edit->SetLibraryFolders({small.toStdString()});
        pane.FillLibraryTree();
        QCoreApplication::processEvents();
        opens.push_back(Millis(start));
    }
    std::printf("%-44s %8.1f ms  (goal < 300 ms)\n", "500-model folder opened, previews cached", Median(opens));
    std::printf("%-44s %8d\n", "  previews drawn again", pane.Previews()->Drawn() - 500 - builtIn);

    // The filter over 5,000 kinds, a keystroke at a time, once their
    // pictures are drawn (as on any later start).
    edit->SetLibraryFolders({large.toStdString()});
    pane.FillLibraryTree();
    WaitForPreviews(pane, 5000);
    const std::vector<double> keys = TypeAndErase(*pane.FilterBox(), QStringLiteral("model 12"), 2);
    std::printf("%-44s median %6.2f ms  max %6.2f ms  (goal < 20 ms)\n", "Class View filter at 5,000 kinds, a keystroke",
                Median(keys), *std::max_element(keys.begin(), keys.end()));

    pane.SetDocument(nullptr);
    return 0;
}
