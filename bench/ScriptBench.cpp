// Figures of scripts in the editor on a map of a million objects, run as
// the console runs them: visiting every object's position, moving 100,000
// in one transaction, and that step's undo against the undo of a gesture
// that moved the same objects.
//   script_bench [OBJECTS]   (run with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUndoStack>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/EditorScripts.h"
#include "app/MapEditorDoc.h"
#include "tests/support/StandalonePane.h"

using Clock = std::chrono::steady_clock;

namespace
{

double Millis(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void Goal(const char* what, double ms, double goal)
{
    std::printf("%-58s %9.1f ms   goal <= %.0f ms  %s\n", what, ms, goal, ms <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const unsigned long long objects = argc > 1 ? std::stoull(argv[1]) : 1000000;
    const QString path = QDir::temp().filePath(QStringLiteral("velmor-script-bench-%1.velMap").arg(objects));
    const std::string generate = "/velmap generate --objects " + std::to_string(objects) + " " + path.toStdString();
    if (!QFileInfo::exists(path) &&
        std::system((QCoreApplication::applicationDirPath().toStdString() + generate).c_str()) != 0)
        return 1;

    StandaloneEditor editor;
    CMapEditorDoc& doc = *editor.Document();
    doc.OnOpenDocument(path);
    QTemporaryDir extensions;
    EditorScripts scripts(doc, extensions.path());
    scripts.LoadExtensions();
    const auto run = [&](const char* code) {
        const auto outcome = scripts.RunConsole(QString::fromUtf8(code));
        if (!outcome.ok)
        {
            std::fprintf(stderr, "%s\n", qPrintable(outcome.error));
            std::exit(1);
        }
    };
    std::printf("scripts on a map of %llu objects, as the console runs them\n", objects);

    // The middle of three runs: when Qt's engine collects its garbage
    // varies one run from the next by up to half.
    std::vector<double> visits;
    run("var sum = 0");
    for (int i = 0; i < 3; ++i)
    {
        const auto start = Clock::now();
        run("sum = 0; map.objects.forEach(o => { const p = o.position; sum += p.x + p.y + p.z; }); sum");
        visits.push_back(Millis(start));
    }
    std::sort(visits.begin(), visits.end());
    Goal("visit every object and read its position (forEach), median of 3", visits[1], 2000);
    auto start = Clock::now();
    // The same with for...of, whose iterator Qt's engine runs slowly on big
    // arrays: for the record, no goal.
    run("sum = 0; for (const o of map.objects) { const p = o.position; sum += p.x + p.y + p.z; } sum");
    std::printf("%-58s %9.1f ms   (for...of; no goal)\n", "the same visit written with for...of", Millis(start));

    // 100,000 selected, as a designer runs a script on a selection.
    std::vector<unsigned> ids = editor.Map().GetAllObjectIds();
    ids.resize(std::min<std::size_t>(ids.size(), 100000));
    doc.SetSelectedIds(ids, ids.front());
    const char* const move = "transaction('Move 100k', () => editor.selection.forEach(o => {"
                             " const p = o.position; o.position = {x: p.x + 1, y: p.y, z: p.z}; }))";
    start = Clock::now();
    run(move);
    Goal("move the 100,000 selected objects in one transaction", Millis(start), 2000);
    start = Clock::now();
    doc.GetUndoStack()->undo();
    const double scriptUndo = Millis(start);

    // The same objects moved by one gesture of the document, and undone.
    doc.BeginStep("Gesture");
    editor.Map().TranslateObjects(ids, {1, 0, 0});
    doc.EndStep();
    start = Clock::now();
    doc.GetUndoStack()->undo();
    const double gestureUndo = Millis(start);
    std::printf("%-58s %9.1f ms   a gesture's undo of the same: %.1f ms, ratio %.2f (goal <= 1.2: %s)\n",
                "undo of that transaction", scriptUndo, gestureUndo, scriptUndo / gestureUndo,
                scriptUndo <= 1.2 * gestureUndo ? "met" : "MISSED");
    return 0;
}
