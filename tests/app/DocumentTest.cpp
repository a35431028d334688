/*
 * Checks the document class against a real engine world but without a window. For each test the
 * fixture builds a world, attaches it to a document and listens with a Recorder, which turns the
 * observer calls into lines of text; a test then compares those lines with the exact sequence it
 * expects. Boxes are answered and kept by a message service that belongs to the fixture. The tests
 * cover who is told of a change and in what order, when the map counts as changed, and what stays
 * as it was when an open or a save fails.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>
#include <functional>
#include <string>
#include <vector>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "app/MessageService.h"
#include "engine/Engine.h"
#include "tests/support/LibraryLookup.h"

using namespace vel::edit;

namespace
{

// Answers every box at once and remembers its text.
struct RecordingMessages : MessageService
{
    // Keeps the text and returns at once, so a test never waits for a user. The button flags are
    // ignored and the answer is OK whatever was offered.
    int Box(const QString& text, unsigned) override
    {
        boxes.push_back(text.toStdString());
        return IDOK;
    }
    std::vector<std::string> boxes;
};

// Writes down what it hears as "Added Crate 1", "Selection -", ...
struct Recorder : MapDocObserver
{
    // Keeps a reference to the log, not a copy, so the log must outlive the recorder. Several
    // recorders may share one log; the name then tells their lines apart.
    explicit Recorder(std::vector<std::string>& log, std::string name = "") : log(log), name(std::move(name)) {}
    // An empty handle gives "-", which is how a cleared selection shows up as "Selection -".
    static std::string Name(const ObjHandle<IMapObject>& o) { return o ? o->GetName() : "-"; }
    void OnMapObjAdded(const ObjHandle<IMapObject>& o) override { Say("Added " + Name(o)); }
    void OnMapObjDeleting(const ObjHandle<IMapObject>& o) override
    {
        Say("Deleting " + Name(o)); // the engine still has it
        // The hooks run after the line is written, so whatever a hook sets off is logged behind
        // the call that caused it.
        if (onDeleting)
            onDeleting(o);
    }
    void OnSelectionChanged(const ObjHandle<IMapObject>& o) override
    {
        Say("Selection " + Name(o));
        if (onSelection)
            onSelection();
    }
    void OnMapOpened() override { Say("Opened"); }
    void OnMapClosing() override { Say("Closing"); }
    void Say(const std::string& what) { log.push_back(name.empty() ? what : name + ": " + what); }

    std::vector<std::string>& log;
    std::string name;
    std::function<void(const ObjHandle<IMapObject>&)> onDeleting;
    std::function<void()> onSelection;
};

// A new fixture is built for each test, so object names start again at "Crate 1" and no history is
// carried over.
class DocumentTest : public ::testing::Test
{
protected:
    DocumentTest()
    {
        SetMessageService(&messages);
        world = vel::CreateWorld({nullptr, 800, 600, false}, false);
        world->Initialize();
        doc.SetWorld(world);
        // The observer is added after this, so opening the first map is not recorded. Clearing the
        // log then gives each test an empty start.
        doc.OnNewDocument();
        doc.AddObserver(&recorder);
        log.clear();
    }
    ~DocumentTest() override
    {
        // Undone in the reverse order: the document lets go of the observer and of the world
        // before the world is shut down and released.
        doc.RemoveObserver(&recorder);
        doc.SetWorld(nullptr);
        world->Shutdown();
        vel::ReleaseWorld(world);
        SetMessageService(nullptr);
    }

    IMap& Map() { return *world->GetEdit()->GetMap(); }
    ObjHandle<IMapObject> Create(const std::string& key)
    {
        return doc.CreateMapObject(FindLibraryObject(*world->GetEdit()->GetLibrary(), key));
    }
    // Counts what the engine holds, group by group, independently of what the observers were told.
    int CountObjects()
    {
        int n = 0;
        for (int g = 0; g < Map().GetGroupCount(); ++g)
            for (ObjHandle<IMapObject> o = Map().GetFirstObject(g); o; Map().GetNextObject(g, o))
                ++n;
        return n;
    }

    RecordingMessages messages;
    vel::game::IWorld* world = nullptr;
    CMapEditorDoc doc;
    // Declared before recorder, which binds a reference to it; members are built in this order and
    // destroyed in the opposite one.
    std::vector<std::string> log;
    Recorder recorder{log};
    QTemporaryDir dir;
};

using Log = std::vector<std::string>;

TEST_F(DocumentTest, AnObserverAddedTwiceIsListedOnceButCountedTwice)
{
    Log other;
    Recorder second(other);
    const auto before = second.refCount;
    doc.AddObserver(&second);
    doc.AddObserver(&second);
    // The fixture's recorder is one and second is the other; adding second again does not list it
    // twice.
    EXPECT_EQ(doc.ObserverCount(), 2u);
    EXPECT_EQ(second.refCount, before + 2);
    doc.RemoveObserver(&second);
    EXPECT_EQ(doc.ObserverCount(), 1u);
    EXPECT_EQ(second.refCount, before + 1);
    doc.RemoveObserver(&second); // no longer listed: nothing changes
    EXPECT_EQ(second.refCount, before + 1);
    // One of the two counted references is left over, since the second removal found nothing
    // listed. The count is put back by hand because second lives on the stack.
    second.refCount = before;
}

TEST_F(DocumentTest, SelectionNotifiesOnlyRealChanges)
{
    doc.SetSelection({}); // nothing to nothing
    EXPECT_EQ(log, Log{});

    ObjHandle<IMapObject> crate = Create("Props/Crate");
    doc.SetSelection(crate);
    doc.SetSelection(crate);
    // Another handle on the same engine object is the same selection.
    ObjHandle<IMapObject> again = Map().GetFirstObject(crate->GetLibraryObject()->GetMapGroup());
    // Two different handles are needed here, or the next SetSelection would repeat the one before
    // and not show that the engine objects are compared.
    ASSERT_NE(again.Get(), crate.Get());
    doc.SetSelection(again);
    doc.SetSelection({});
    EXPECT_EQ(log, (Log{"Added Crate 1", "Selection Crate 1", "Selection -"}));
    EXPECT_FALSE(doc.GetSelection());
}

TEST_F(DocumentTest, TraceSelectionEmptiesTheObjectSelectionSilently)
{
    ObjHandle<IMapObject> crate = Create("Props/Crate");
    doc.SetSelection(crate);
    log.clear();
    ObjHandle<IWayPoint> wayPoint = Map().GetTrace()->AddWayPoint();
    // An object and a way point are not selected together. The observers are not told, so a pane
    // that shows the object selection hears nothing of this change.
    doc.SetTraceSelection(wayPoint, {});
    EXPECT_FALSE(doc.GetSelection());
    EXPECT_TRUE(doc.GetTraceSelection());
    EXPECT_EQ(log, Log{});
}

TEST_F(DocumentTest, ObserversHearOfADeletionWhileTheObjectStillExists)
{
    ObjHandle<IMapObject> crate = Create("Props/Crate");
    int countWhileDeleting = -1;
    // Looks at the engine from inside the notification: it must still find 1 object there, and 0
    // after DeleteMapObject returns.
    recorder.onDeleting = [&](const ObjHandle<IMapObject>&) { countWhileDeleting = CountObjects(); };
    doc.DeleteMapObject(crate);
    EXPECT_EQ(countWhileDeleting, 1);
    EXPECT_EQ(CountObjects(), 0);
    EXPECT_EQ(log, (Log{"Added Crate 1", "Deleting Crate 1"}));
}

// The map counts as changed exactly when its history stands away from
// where it was made new, opened or saved.
TEST_F(DocumentTest, NewOpenAndSaveTellTheObserversAndLeaveTheMapUnchanged)
{
    const QString path = dir.filePath("level.velMap");
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.IsModified()) << "a fresh map has nothing to save";
    Create("Props/Crate");
    // Create() opens no step of its own, so the history is brought up to date before the map is
    // asked whether it changed.
    doc.SyncHistory();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.OnSaveDocument(path));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(QFile::exists(path));
    Create("Props/Barrel");
    doc.SyncHistory();
    EXPECT_TRUE(doc.IsModified());
    doc.GetUndoStack()->undo();
    EXPECT_FALSE(doc.IsModified()) << "undone back to the saved map";
    doc.GetUndoStack()->redo();
    EXPECT_TRUE(doc.IsModified());

    log.clear();
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(CountObjects(), 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.OnOpenDocument(path));
    // The saved file holds the crate alone, as the barrel was added after the save.
    EXPECT_EQ(CountObjects(), 1);
    EXPECT_FALSE(doc.IsModified());
    // New and open each close the old map before announcing the next, hence the same pair twice.
    EXPECT_EQ(log, (Log{"Closing", "Opened", "Closing", "Opened"}));
    EXPECT_TRUE(messages.boxes.empty());
    // A recovered backup is a change until it is saved.
    doc.MarkRecovered();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.OnSaveDocument(path));
    EXPECT_FALSE(doc.IsModified());
}

// The file is read before anything closes: a file that cannot be read
// leaves the map and the panes untouched.
TEST_F(DocumentTest, AFailedOpenKeepsTheMapAndThePanesAndShowsTheReason)
{
    Create("Props/Crate");
    Create("Props/Barrel");
    const QString broken = dir.filePath("broken.velMap");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"format\": \"velMap\", \"version\": 1,\n\"objects\": [}");
    file.close();
    log.clear();

    // Two ways to fail: a file that is there but is not valid JSON, and one that does not exist.
    // Each must give a single box with the file's name in it.
    for (const QString& path : {broken, dir.filePath("missing.velMap")})
    {
        messages.boxes.clear();
        EXPECT_FALSE(doc.OnOpenDocument(path));
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_NE(messages.boxes[0].find(QFileInfo(path).fileName().toStdString()), std::string::npos);
        EXPECT_EQ(CountObjects(), 2) << "the previous map stays";
    }
    EXPECT_NE(messages.boxes[0].find("Cannot open"), std::string::npos);
    // Neither "Closing" nor "Opened" may appear, as the panes would drop their content on hearing
    // the first.
    EXPECT_EQ(log, Log{});
}

TEST_F(DocumentTest, AFailedSaveLeavesTheFileOnDiskAndSaysWhy)
{
    const QString path = dir.filePath("kept.velMap");
    Create("Props/Crate");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();

    Create("Props/Barrel");
    // A folder where the file's temporary twin would go makes the save fail.
    const QString blocked = dir.filePath("blocked.velMap");
    ASSERT_TRUE(QDir(dir.path()).mkpath("blocked.velMap/inside"));
    EXPECT_FALSE(doc.OnSaveDocument(blocked));
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_NE(messages.boxes[0].find("Cannot save"), std::string::npos);
    // A failed save must not move the point that counts as saved, or the barrel could be lost
    // without a question.
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
}

TEST_F(DocumentTest, ACloneBecomesTheSelectionBeforeAnyoneIsTold)
{
    Log other;
    Recorder second(other, "second");
    Recorder first(log, "first");
    Recorder third(log, "third");
    // Taken out because it writes to the same log as first and third. It is put back at the end,
    // as the fixture's destructor removes it.
    doc.RemoveObserver(&recorder);
    doc.AddObserver(&first);
    doc.AddObserver(&second);
    doc.AddObserver(&third);
    ObjHandle<IMapObject> crate = Create("Props/Crate");
    doc.SetSelection(crate);
    log.clear();
    other.clear();

    // The first observer leaves inside OnSelectionChanged: the walk goes on
    // with the second, and each is called once.
    first.onSelection = [&] { doc.RemoveObserver(&first); };
    ObjHandle<IMapObject> selectedWhenTold;
    // Reads the selection back while being told. The last observer on the list must already find
    // the clone there.
    third.onSelection = [&] { selectedWhenTold = doc.GetSelection(); };
    ObjHandle<IMapObject> clone = Create("Props/Crate");
    // Clears the "Added" lines from Create(), so what follows comes from the event alone.
    log.clear();
    other.clear();
    auto* event = new CMapEditorDoc::MapContrEvent(&doc);
    ObjHandle<IMap::ControlEvent> handle(event, event);
    // Calls the callback directly, without a user cloning anything in a view.
    handle->OnObjectCreated(clone);

    // An observer gets both calls before the next one gets its first. The first removes itself
    // during its second call, and the other two must still be reached.
    EXPECT_EQ(log, (Log{"first: Added Crate 2", "first: Selection Crate 2", "third: Added Crate 2",
                        "third: Selection Crate 2"}));
    EXPECT_EQ(other, (Log{"second: Added Crate 2", "second: Selection Crate 2"}));
    EXPECT_EQ(selectedWhenTold.Get(), clone.Get());
    EXPECT_EQ(doc.GetSelection().Get(), clone.Get());
    doc.RemoveObserver(&second);
    doc.RemoveObserver(&third);
    doc.AddObserver(&recorder);
}

TEST_F(DocumentTest, ADiscardedCloneLeavesThePanesAndTheOriginalIsSelectedAgain)
{
    ObjHandle<IMapObject> crate = Create("Props/Crate");
    doc.SetSelection(crate);
    ObjHandle<IMapObject> clone = Create("Props/Crate");
    auto* event = new CMapEditorDoc::MapContrEvent(&doc);
    ObjHandle<IMap::ControlEvent> handle(event, event);
    handle->OnObjectCreated(clone);
    log.clear();
    int countWhileDeleting = -1;
    recorder.onDeleting = [&](const ObjHandle<IMapObject>&) { countWhileDeleting = CountObjects(); };
    handle->OnCloneDiscarding(clone, crate);
    // The selection goes back to the original before the deletion is announced, so no observer is
    // left with a selected object that is about to go.
    EXPECT_EQ(log, (Log{"Selection Crate 1", "Deleting Crate 2"}));
    EXPECT_EQ(countWhileDeleting, 2) << "told before the engine deletes it";
    EXPECT_EQ(doc.GetSelection().Get(), crate.Get());
    // The hook refers to a local variable, while the recorder lives on until the fixture is
    // destroyed.
    recorder.onDeleting = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // Made before the tests run and kept until they are done, as the document's Qt parts may need
    // an application object.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
