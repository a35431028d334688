// Figures of the map object list on a big map: filling it, following a
// selection made elsewhere, and one object added or deleted.
//   file_view_bench [OBJECTS]   (run with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QStatusBar>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/FilterTyping.h"
#include "app/MapEditorDoc.h"
#include "app/MessageService.h"
#include "engine/Engine.h"
#include "frame/LogList.h"
#include "frame/PropertiesWnd.h"
#include "frame/StatusInfo.h"
#include "frame/ModelTree.h"
#include "tests/support/StandalonePane.h"
#include "panes/MapObjectListModel.h"
#include "panes/FileView.h"

using Clock = std::chrono::steady_clock;
using vel::edit::IMapObject;

namespace
{

double Millis(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void Print(const char* what, std::vector<double> samples)
{
    const double first = samples.front();
    std::sort(samples.begin(), samples.end());
    std::printf("%-44s median %7.3f ms  95%% %7.3f ms  max %7.3f ms  first %7.3f ms  (%zu runs)\n", what,
                samples[samples.size() / 2], samples[samples.size() * 95 / 100], samples.back(), first,
                samples.size());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const unsigned long long objects = argc > 1 ? std::stoull(argv[1]) : 100000;
    const QString path = QDir::temp().filePath("velmor-file-view-bench.velMap");
    const std::string generate = "velmap generate --objects " + std::to_string(objects) + " " + path.toStdString();
    if (std::system((QCoreApplication::applicationDirPath().toStdString() + "/" + generate).c_str()) != 0)
        return 1;

    StandaloneEditor editor; // a document on a world of its own, as the panes are handed it
    CMapEditorDoc& doc = *editor.Document();
    CFileView pane(editor);
    pane.SetDocument(&doc);
    pane.show();

    auto start = Clock::now();
    doc.OnOpenDocument(path);
    std::printf("%-44s %8.1f ms\n", ("open a map of " + std::to_string(objects) + " objects, list filled").c_str(),
                Millis(start));

    vel::edit::IMap& map = editor.Map();
    std::vector<ObjHandle<IMapObject>> all;
    for (int g = 0; g < map.GetGroupCount(); ++g)
        for (auto o = map.GetFirstObject(g); o; map.GetNextObject(g, o))
            all.push_back(o);

    std::mt19937 random(3);
    std::vector<double> select, add, remove;
    for (int i = 0; i < 200; ++i)
    {
        const ObjHandle<IMapObject> object = all[random() % all.size()];
        start = Clock::now();
        doc.SetSelection(object); // the list follows inside this call
        select.push_back(Millis(start));
        if (std::getenv("VEL_BENCH_TRACE") && select.back() > 2)
            std::printf("slow selection %d: %.3f ms, group %d\n", i, select.back(), object->GetLibraryObject()->GetMapGroup());
        if (!vel::IsSameObject(pane.Model()->ObjectAt(pane.Tree()->currentIndex()), object))
            return 2;
    }
    Print("selection made elsewhere reaches the list", select);

    // The Properties pane's Selection view on the same map: a new selection
    // built into the grid, and a drag frame's refresh of its values.
    CPropertiesWnd properties(editor);
    properties.SetDocument(&doc);
    properties.show();
    std::vector<double> grid, frame;
    for (int i = 0; i < 200; ++i)
    {
        const ObjHandle<IMapObject> object = all[random() % all.size()];
        doc.SetSelection(object);
        start = Clock::now();
        // The pane's follow-up of what the document announced (painting,
        // as before, not timed).
        QCoreApplication::sendPostedEvents(&properties, QEvent::MetaCall);
        grid.push_back(Millis(start));
        // One mouse move of a drag: inside the gesture's step, as the 3D
        // view holds it from press to release.
        doc.BeginStep();
        plat::Vector3 p = object->GetPosition();
        p.x += 0.25f;
        object->SetPosition(p);
        start = Clock::now();
        doc.AnnounceChanges(); // as the 3D view does after the move
        QCoreApplication::sendPostedEvents(&properties, QEvent::MetaCall);
        frame.push_back(Millis(start));
        doc.EndStep();
        QCoreApplication::processEvents();
    }
    if (!properties.IsShowingSelection())
        return 3;
    Print("Properties: a selection shown in the grid", grid);
    std::printf("%-44s (goal < 2 ms)\n", "");
    Print("Properties: a drag frame's values", frame);
    std::printf("%-44s (goal < 0.5 ms)\n", "");
    properties.SetDocument(nullptr);
    doc.SetSelection({});

    // Ctrl+A: every object selected, the list showing it.
    std::vector<double> selectAll;
    for (int i = 0; i < 5; ++i)
    {
        doc.SetSelection({});
        start = Clock::now();
        doc.SelectAll();
        selectAll.push_back(Millis(start));
    }
    if (pane.Tree()->selectionModel()->selectedIndexes().size() != static_cast<qsizetype>(all.size()))
        return 4;
    Print("Select All, the list showing it", selectAll);
    std::printf("%-44s (goal < 100 ms)\n", "");
    doc.SetSelection({});

    const ObjHandle<vel::edit::ILibraryObject> kind = all.front()->GetLibraryObject();
    for (int i = 0; i < 50; ++i)
    {
        start = Clock::now();
        const ObjHandle<IMapObject> placed = doc.CreateMapObject(kind);
        add.push_back(Millis(start));
        start = Clock::now();
        doc.DeleteMapObject(placed);
        remove.push_back(Millis(start));
    }
    Print("one object added (listed)", add);
    Print("one object deleted (unlisted)", remove);

    // Typing into the filter box and deleting again, a keystroke at a
    // time, the tree shown and laid out after each; the first keystroke
    // also reads every name once.
    {
        pane.resize(300, 800);
        const std::vector<double> keys = TypeAndErase(*pane.FilterBox(), QStringLiteral("crate 12"), 3);
        Print("File View filter: one keystroke", keys);
        std::printf("%-44s (goal < 50 ms)\n", "");
    }

    // The Log tab taking a burst of 10,000 lines.
    {
        CLogList log;
        log.show();
        std::vector<double> burst;
        for (int run = 0; run < 5; ++run)
        {
            start = Clock::now();
            for (int i = 0; i < 10000; ++i)
                log.Model()->Post(QStringLiteral("Opened a map: %1 objects").arg(i));
            log.Model()->Flush();
            QCoreApplication::processEvents();
            burst.push_back(Millis(start));
        }
        Print("Log tab: 10,000 lines in a burst", burst);
        std::printf("%-44s (goal < 100 ms)\n", "");
    }
    // The status bar's work per drawn frame (the mouse moves only store
    // their point): the ground under it, the selection, the counts.
    {
        QStatusBar bar;
        StatusInfo status(&bar);
        std::vector<double> frames;
        for (int i = 0; i < 200; ++i)
        {
            doc.SetSelection(all[random() % all.size()]);
            start = Clock::now();
            plat::Vector3 ground{};
            map.GroundPoint(POINT{400, 300}, ground);
            status.Update(&doc, nullptr);
            frames.push_back(Millis(start));
        }
        Print("status bar: one frame's update", frames);
        std::printf("%-44s (goal < 0.2 ms per mouse move)\n", "");
    }

    pane.SetDocument(nullptr);
    QFile::remove(path);
    return 0;
}
