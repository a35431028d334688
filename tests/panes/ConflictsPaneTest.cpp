// The Conflicts pane on a document alone, clicked as a user does: a map a
// merge left conflicted opens with its rows, each take is one step that
// undo reverses, a refusal says why, and the settled map saves plain.
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>

#include "app/MapEditorApp.h"
#include "app/QtStrings.h"
#include "engine/Assemblies.h"
#include "panes/ConflictsPane.h"
#include "tests/support/KeepGlDriverLoaded.h"
#include "tests/support/StandalonePane.h"

using namespace vel::edit;

namespace
{

// Gives one crate as a line of JSON. `extra` is pasted in just before the closing brace, so it
// must bring its own leading comma, as in `, "group": 1`. Nothing is escaped, and the chained
// arg() calls go by the lowest marker left, so a name holding a quote or a percent marker would
// spoil the text. Object(2, "B", 9) ends in `"position": [9, 0, 0]}`.
QByteArray Object(int id, const char* name, float x, const char* extra = "")
{
    return QStringLiteral("{\"id\": %1, \"kind\": \"Props/Crate\", \"name\": \"%2\", \"position\": [%3, 0, 0]%4}")
        .arg(id)
        .arg(QString::fromUtf8(name))
        .arg(x)
        .arg(QString::fromUtf8(extra))
        .toUtf8();
}

// Runs git in `dir`; its exit status (-1 when it could not start).
int Git(const QString& dir, const QStringList& arguments)
{
    QProcess git;
    git.setWorkingDirectory(dir);
    git.start(QStringLiteral("git"), arguments);
    // A git that does not start and one still running after 30 seconds both end here, as does a
    // crash, since exitCode() means something after a normal exit only. The result -1 is therefore
    // never git's own answer.
    if (!git.waitForFinished(30000) || git.exitStatus() != QProcess::NormalExit)
        return -1;
    return git.exitCode();
}

// Ours moved crate 1 to 5 and named it, theirs moved it to 6 and named it
// otherwise; ours deleted crate 3, which theirs moved; theirs deleted crate
// 2, which ours moved; theirs pointed crate 2 at an object ours deleted.
QByteArray ConflictedMap()
{
    // The "objects" list is ours as it stands: crate 1 at 5, crate 2 at 9, no crate 3. The order
    // of the conflicts is the order of the rows, and the test picks rows by number: 0 position, 1
    // name, 2 crate 3, 3 crate 2 as a whole, 4 its target. An empty "field" means the whole
    // object, null a side that deleted it, and the other sides carry the full object even when one
    // field differs.
    return "{\"format\": \"velMap\", \"version\": 4,\n\"objects\": [\n" + Object(1, "Ours", 5) + ",\n" +
           Object(2, "B", 9) + "],\n\"waypoints\": [], \"paths\": [],\n\"conflicts\": [\n" +
           "{\"on\": \"object\", \"id\": 1, \"field\": \"position\", \"base\": " + Object(1, "A", 0) +
           ", \"ours\": " + Object(1, "Ours", 5) + ", \"theirs\": " + Object(1, "Theirs", 6) + "},\n" +
           "{\"on\": \"object\", \"id\": 1, \"field\": \"name\", \"base\": " + Object(1, "A", 0) +
           ", \"ours\": " + Object(1, "Ours", 5) + ", \"theirs\": " + Object(1, "Theirs", 6) + "},\n" +
           "{\"on\": \"object\", \"id\": 3, \"field\": \"\", \"base\": " + Object(3, "C", 20) +
           ", \"ours\": null, \"theirs\": " + Object(3, "C", 21) + "},\n" +
           "{\"on\": \"object\", \"id\": 2, \"field\": \"\", \"base\": " + Object(2, "B", 0) + ", \"ours\": " +
           Object(2, "B", 9) + ", \"theirs\": null},\n" +
           "{\"on\": \"object\", \"id\": 2, \"field\": \"property\", \"property\": \"target\", \"base\": " +
           Object(2, "B", 0) + ", \"ours\": " + Object(2, "B", 9) + ", \"theirs\": " +
           Object(2, "B", 0, ", \"properties\": {\"target\": [\"object\", 7]}") + "}\n]}\n";
}

} // namespace

class ConflictsPaneTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, so that QStandardPaths answers with test locations by the time
    // an editor is made and the user's own settings stay out of it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // One long scenario whose steps build on each other. Each take before the final one is undone
    // or refused, which brings the list back to five rows, so the row numbers given to `choose`
    // keep their meaning.
    void aConflictedMapIsSettledRowByRowAndSavesPlain()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("merged.velMap"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ConflictedMap());
        file.close();

        StandaloneEditor editor;
        CMapEditorDoc* doc = editor.Document();
        // The pane works on the editor's document, so the editor is declared first: locals go in
        // reverse order, and the pane is gone before its document.
        CConflictsPane pane(*doc);
        // The width matters to `click` below, which wants its button visible: a QToolBar hides
        // buttons that do not fit behind its extension arrow.
        pane.resize(700, 300);
        QVERIFY(pane.Summary().contains(QStringLiteral("no merge conflicts")));
        QVERIFY(doc->OnOpenDocument(path));
        QVERIFY(pane.isVisible()); // it came forward by itself
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QTreeWidget* tree = pane.Tree();
        // Joins a row's four texts as "item field: ours / theirs", so one comparison covers the
        // contents and the order of the whole list.
        const auto rows = [&] {
            QStringList shown;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                shown << tree->topLevelItem(i)->text(CConflictsPane::Item) + " " +
                             tree->topLevelItem(i)->text(CConflictsPane::Field) + ": " +
                             tree->topLevelItem(i)->text(CConflictsPane::Ours) + " / " +
                             tree->topLevelItem(i)->text(CConflictsPane::Theirs);
            return shown;
        };
        // Crate 3 is not in the map, so its name can only come from the sides recorded in the
        // conflict. A missing object reads "deleted", a missing property "(none)".
        QCOMPARE(rows(), (QStringList{"object 1 \"Ours\" position: (5, 0, 0) / (6, 0, 0)",
                                      "object 1 \"Ours\" name: \"Ours\" / \"Theirs\"",
                                      "object 3 \"C\" whole: deleted / \"C\" Props/Crate at (21, 0, 0)",
                                      "object 2 \"B\" whole: \"B\" Props/Crate at (9, 0, 0) / deleted",
                                      "object 2 \"B\" property \"target\": (none) / object 7"}));
        QVERIFY(pane.Summary().startsWith(QStringLiteral("5 conflicts left")));
        // Finds the action by its object name and presses its real button. A check that fails in
        // here leaves the lambda, not the test: the failure is recorded and the next step still
        // runs.
        const auto click = [&](const char* action) {
            QAction* a = pane.ToolBar()->findChild<QAction*>(QString::fromLatin1(action));
            QVERIFY2(a, action);
            QVERIFY(pane.ToolBar()->widgetForAction(a)->isVisible());
            QTest::mouseClick(pane.ToolBar()->widgetForAction(a), Qt::LeftButton);
        };
        // Clears the old selection first, as a take acts on the rows selected. The numbers index
        // the tree as it is now, and a number past the end would give a null item.
        const auto choose = [&](std::initializer_list<int> chosen) {
            tree->clearSelection();
            for (int row : chosen)
                tree->topLevelItem(row)->setSelected(true);
        };
        // Looks the object up afresh each time, because takes and undos remove and restore
        // objects. An id the map lacks gives an empty handle, which the checks on crate 3 rely on.
        const auto crate = [&](unsigned id) { return editor.Map().GetObjectById(id); };

        // Theirs for the position and the name at once: one step.
        choose({0, 1});
        click("conflict-take-theirs");
        QCOMPARE(crate(1)->GetPosition().x, 6.0f);
        QCOMPARE(crate(1)->GetName(), std::string("Theirs"));
        // Two of the five rows are settled. The single undo that follows must bring back both,
        // which shows that the take was one step and not one per row.
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(doc->GetUndoStack()->undoText(), QStringLiteral("Take Theirs"));
        doc->GetUndoStack()->undo();
        QCOMPARE(crate(1)->GetPosition().x, 5.0f);
        QCOMPARE(tree->topLevelItemCount(), 5);

        // Theirs for the crate ours deleted brings it back; undo takes it away.
        choose({2});
        click("conflict-take-theirs");
        QVERIFY(crate(3));
        // Theirs put crate 3 at 21, the base at 20, so this tells the taken side from the base.
        QCOMPARE(crate(3)->GetPosition().x, 21.0f);
        doc->GetUndoStack()->undo();
        QVERIFY(!crate(3));

        // A reference to an object the map does not hold cannot be taken.
        choose({4});
        click("conflict-take-theirs");
        // The map holds crates 1 and 2 and no object 7. A refused take leaves its row in the list
        // and gives its reason in the summary.
        QCOMPARE(tree->topLevelItemCount(), 5);
        QVERIFY2(pane.Summary().contains(QStringLiteral("refer to object 7, which the map does not hold")),
                 qPrintable(pane.Summary()));

        // Saved with conflicts left, the file keeps them.
        QVERIFY(doc->OnSaveDocument(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("\"conflicts\": ["));
        file.close();

        // All ours: nothing changes but the list; the map then saves plain.
        click("conflict-take-all-ours");
        // No `choose` comes before this: the button settles every row whatever is selected,
        // including the one whose theirs was refused.
        QCOMPARE(tree->topLevelItemCount(), 0);
        QVERIFY(pane.Summary().startsWith(QStringLiteral("No conflicts left")));
        QCOMPARE(crate(1)->GetPosition().x, 5.0f);
        QVERIFY(crate(2));
        QVERIFY(!crate(3));
        // Ours is already what the map holds, so the objects stay as they were; losing the
        // conflict list is by itself a change to save.
        QVERIFY(doc->IsModified());
        QVERIFY(doc->OnSaveDocument(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        file.close();
        QVERIFY(!saved.contains("conflicts"));
        // The map came in as version 4 and is written as version 1 once its conflict list is gone.
        QVERIFY(saved.contains("\"version\": 1,"));
        QVERIFY(doc->OnOpenDocument(path));
        QVERIFY(pane.Summary().contains(QStringLiteral("no merge conflicts")));
    }

    // A group both sides renamed: its row selects the group's objects, and
    // taking theirs renames it.
    void aGroupRenamedApartIsARowOfItsOwn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("merged.velMap"));
        const QByteArray group = "{\"id\": 1, \"name\": \"%1\"}";
        // Fills the name into the group's JSON, so the group in the map and the three sides of the
        // conflict differ in nothing but the name.
        const auto named = [&](const char* name) { return QString::fromUtf8(group).arg(QString::fromUtf8(name)).toUtf8(); };
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Both crates belong to group 1. That gives the conflict two objects to select further
        // down.
        file.write("{\"format\": \"velMap\", \"version\": 5,\n\"groups\": [" + named("Ours") + "],\n\"objects\": [\n" +
                   Object(1, "A", 0, ", \"group\": 1") + ",\n" + Object(2, "B", 2, ", \"group\": 1") +
                   "],\n\"waypoints\": [], \"paths\": [],\n\"conflicts\": [\n{\"on\": \"group\", \"id\": 1, \"field\": "
                   "\"name\", \"base\": " + named("Stall") + ", \"ours\": " + named("Ours") + ", \"theirs\": " +
                   named("Theirs") + "}\n]}\n");
        file.close();

        StandaloneEditor editor;
        CMapEditorDoc* doc = editor.Document();
        CConflictsPane pane(*doc);
        QVERIFY(doc->OnOpenDocument(path));
        QTreeWidget* tree = pane.Tree();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(CConflictsPane::Item), QStringLiteral("group 1 \"Ours\""));
        QCOMPARE(tree->topLevelItem(0)->text(CConflictsPane::Theirs), QStringLiteral("\"Theirs\""));
        // Takes the conflict's place in the list, not the group's id. A group is no object itself,
        // so its members, 1 and 2, become the selection.
        doc->ShowConflict(0);
        QCOMPARE(doc->GetSelectedIds(), (std::vector<unsigned>{1, 2}));
        tree->topLevelItem(0)->setSelected(true);
        QAction* take = pane.ToolBar()->findChild<QAction*>(QStringLiteral("conflict-take-theirs"));
        QVERIFY(take);
        // Triggers the action directly, which needs no exposed window as a mouse click would. The
        // row was selected just before because this take works on selected rows.
        take->trigger();
        QCOMPARE(tree->topLevelItemCount(), 0);
        // What the file calls a group is reached through GetAssemblies(), under the same id.
        QCOMPARE(editor.Map().GetAssemblies()->GetAssembly(1)->name, std::string("Theirs"));
    }

    // The round a designer makes: git merge stops on a conflict the driver
    // recorded in the map; the editor opens it, theirs is taken and saved;
    // git add and git commit finish the merge with a map that opens plain.
    void aGitMergeIsFinishedInTheEditor()
    {
        QTemporaryDir dir;
        const QString repo = dir.path();
        // Splits at every space, so no argument may contain one. The driver setting below does,
        // and therefore goes to Git() as a list.
        const auto git = [&](const QString& line) { return Git(repo, line.split(QLatin1Char(' '))); };
        // Any failure of init skips the test, including a git that does not know the -b option.
        if (git(QStringLiteral("init -q -b main")) != 0)
            QSKIP("git is not available");
        const QString velmap = QStringLiteral(VELMAP_PATH);
        // Commits need an identity. Setting it in this repository keeps the test from depending on
        // the machine's own configuration.
        QCOMPARE(git(QStringLiteral("config user.email t@example.com")), 0);
        QCOMPARE(git(QStringLiteral("config user.name Test")), 0);
        // Git replaces %O, %A and %B with files holding the base, ours and theirs. It reads the
        // merged result back from %A and takes a non-zero exit as a conflict.
        QCOMPARE(Git(repo, {"config", "merge.velmap.driver", velmap + " merge %O %A %B"}), 0);
        // The file closes when the lambda returns, so its text is on disk before the next git
        // command reads it.
        const auto write = [&](const QString& name, const QByteArray& text) {
            QFile file(repo + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        // The versions differ in the crate's x alone: 0 in the base, 6 in theirs, 5 in ours. The
        // merge thus has exactly one conflict, its position.
        const auto map = [](float x) {
            return "{\"format\": \"velMap\", \"version\": 1,\n\"objects\": [\n" + Object(1, "Crate 1", x) +
                   "\n],\n\"waypoints\": [], \"paths\": []}\n";
        };
        // Committed with the base so that both branches have it. Without this line git would merge
        // the map as plain text and never call the driver.
        write(QStringLiteral(".gitattributes"), "*.velMap merge=velmap\n");
        write(QStringLiteral("level.velMap"), map(0));
        QCOMPARE(git(QStringLiteral("add .")), 0);
        QCOMPARE(git(QStringLiteral("commit -qm base")), 0);
        QCOMPARE(git(QStringLiteral("checkout -qb theirs")), 0);
        write(QStringLiteral("level.velMap"), map(6));
        QCOMPARE(git(QStringLiteral("commit -qam theirs")), 0);
        QCOMPARE(git(QStringLiteral("checkout -q main")), 0);
        write(QStringLiteral("level.velMap"), map(5));
        QCOMPARE(git(QStringLiteral("commit -qam ours")), 0);
        QVERIFY(git(QStringLiteral("merge -q --no-edit theirs")) != 0); // conflicted

        StandaloneEditor editor;
        CMapEditorDoc* doc = editor.Document();
        CConflictsPane pane(*doc);
        QVERIFY(doc->OnOpenDocument(repo + QStringLiteral("/level.velMap")));
        // A merge can stop for other reasons; this one row shows that the driver left a map that
        // opens, with the conflict recorded in it.
        QCOMPARE(pane.Tree()->topLevelItemCount(), 1);
        QCOMPARE(pane.Tree()->topLevelItem(0)->text(CConflictsPane::Theirs), QStringLiteral("(6, 0, 0)"));
        QAction* all = pane.ToolBar()->findChild<QAction*>(QStringLiteral("conflict-take-all-theirs"));
        QTest::mouseClick(pane.ToolBar()->widgetForAction(all), Qt::LeftButton);
        QCOMPARE(pane.Tree()->topLevelItemCount(), 0);
        QVERIFY(doc->OnSaveDocument(repo + QStringLiteral("/level.velMap")));

        // Adding the file is how git learns that the conflict is settled; it refuses to commit
        // while the path is unmerged.
        QCOMPARE(git(QStringLiteral("add level.velMap")), 0);
        QCOMPARE(git(QStringLiteral("commit -qm merged")), 0);
        QCOMPARE(Git(repo, {"status", "--porcelain", "--untracked-files=no"}), 0);
        QVERIFY(doc->OnOpenDocument(repo + QStringLiteral("/level.velMap")));
        QCOMPARE(editor.Map().GetObjectById(1)->GetPosition().x, 6.0f);
        QVERIFY(pane.Summary().contains(QStringLiteral("no merge conflicts")));
    }
};

// The panes are widgets, so a full QApplication is needed, and it must exist before the tests run.
// The exit status comes from qExec and is zero when no test failed.
int main(int argc, char** argv)
{
    KeepGlDriverLoaded();
    QApplication app(argc, argv);
    ConflictsPaneTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ConflictsPaneTest.moc"
