// Finding one's way in the real editor: framing (F, Home, double-clicks),
// the keys of the tools and cameras, flying, the grid toggle, Escape ending
// a placement, and the File View's filter.
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "app/MapEditorView.h"
#include "engine/Engine.h"
#include "frame/CommandIds.h"
#include "frame/ModelTree.h"
#include "frame/StatusInfo.h"
#include "frame/ViewTree.h"
#include "panes/ClassView.h"
#include "panes/EditorPanes.h"
#include "panes/FileView.h"
#include "panes/MapObjectListModel.h"
#include "frame/NameFilter.h"
#include "platform/VirtualKeys.h"
#include "tests/support/EditorHarness.h"
#include "tests/support/LibraryLookup.h"

using namespace vel::edit;

namespace
{

RecordingMessages messages;

ObjHandle<IMapObject> Place(const std::string& key, float x, float z, const std::string& name = {})
{
    ObjHandle<IMapObject> o = Doc()->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), key));
    o->SetPosition({x, 0, z});
    if (!name.empty())
        o->SetName(name);
    return o;
}

QWindow* View3D()
{
    return Frame()->GetMapView()->RenderWindow();
}

vel::game::ICamera* Camera()
{
    return theApp.m_pWorld->GetCamera();
}

// Lets the editor's own idle loop run until the camera has settled (a
// framing takes a quarter second and must not stop halfway).
void Settle()
{
    QTest::qWait(600);
}

bool Near(const float (&target)[3], float x, float z)
{
    return std::abs(target[0] - x) < 0.8f && std::abs(target[2] - z) < 0.8f;
}

QStringList Shown(CFileView* list)
{
    QStringList names;
    CMapObjectListModel* model = list->Model();
    for (int r = 0; r < model->rowCount(); ++r)
    {
        const QModelIndex top = model->index(r, 0);
        if (model->ObjectAt(top))
            names << top.data().toString();
        for (int c = 0; c < model->rowCount(top); ++c)
            names << model->index(c, 0, top).data().toString();
    }
    return names;
}

} // namespace

class NavigationTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetEditor(messages);
        Doc()->SetEditMode(0);
        Camera()->SetCameraMode(0);
        View3D()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(View3D()));
    }

    // F frames the selection, Home the whole map; a double-click on an
    // object in the File View frames it.
    void framingKeysAndDoubleClick()
    {
        const auto far = Place("Props/Crate", 300, -200), near = Place("Props/Barrel", 2, 2);
        Doc()->SetSelection(far);
        theApp.OnIdle(0);
        // The idle loop goes on from the flight's first instant, when the
        // camera has not moved enough to draw yet.
        Frame()->Command(cmd::ViewFrameSelection)->trigger();
        QVERIFY(theApp.OnIdle(1));
        Settle();
        QTRY_VERIFY_WITH_TIMEOUT(Near(Camera()->GetPlacement().target, 300, -200), 10000);
        Camera()->SetPlacement({});
        QTest::keyClick(View3D(), Qt::Key_F);
        Settle();
        QTRY_VERIFY_WITH_TIMEOUT(Near(Camera()->GetPlacement().target, 300, -200), 10000);

        QTest::keyClick(View3D(), Qt::Key_Home);
        Settle();
        QTRY_VERIFY_WITH_TIMEOUT(Near(Camera()->GetPlacement().target, 151, -99), 10000); // the middle of both
        QVERIFY(Camera()->GetPlacement().distance > 200);

        auto* list = FramePane<CFileView>("pane-file-view");
        list->show();
        list->raise();
        list->Tree()->expandAll();
        const QModelIndex row = list->Model()->IndexOf(near);
        QVERIFY(row.isValid());
        list->Tree()->scrollTo(row);
        const QPoint at = list->Tree()->visualRect(row).center();
        QTest::mouseClick(list->Tree()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->Tree()->viewport(), Qt::LeftButton, {}, at);
        Settle();
        QVERIFY(vel::IsSameObject(Doc()->GetSelection(), near));
        QVERIFY(Near(Camera()->GetPlacement().target, 2, 2));

        // Nothing selected: F says so and leaves the camera.
        Doc()->SetSelection({});
        theApp.OnIdle(0);
        View3D()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(View3D()));
        const auto before = Camera()->GetPlacement();
        QTest::keyClick(View3D(), Qt::Key_F);
        Settle();
        QCOMPARE(Camera()->GetPlacement().distance, before.distance);
        QCOMPARE(Frame()->statusBar()->currentMessage(), QStringLiteral("Nothing is selected to frame"));
    }

    // Q W E R choose the tools, 1 2 3 the cameras, G the grid (kept in the
    // settings); the menus and tooltips name the keys.
    void toolAndCameraKeys()
    {
        const std::pair<Qt::Key, int> tools[] = {{Qt::Key_W, 2}, {Qt::Key_E, 3}, {Qt::Key_R, 4}, {Qt::Key_Q, 0}};
        for (const auto& [key, mode] : tools)
        {
            QTest::keyClick(View3D(), key);
            QCOMPARE(Doc()->GetEditMode(), mode);
        }
        const std::pair<Qt::Key, int> cameras[] = {{Qt::Key_3, 3}, {Qt::Key_2, 4}, {Qt::Key_1, 0}};
        for (const auto& [key, mode] : cameras)
        {
            QTest::keyClick(View3D(), key);
            QCOMPARE(Camera()->GetCameraMode(), mode);
        }
        QVERIFY(theApp.m_pWorld->GetView()->IsGridVisible());
        QTest::keyClick(View3D(), Qt::Key_G);
        QVERIFY(!theApp.m_pWorld->GetView()->IsGridVisible());
        QCOMPARE(QSettings().value("View/grid").toBool(), false);
        theApp.OnIdle(0);
        QVERIFY(!Frame()->Command(cmd::ToolGrid)->isChecked());
        Frame()->Command(cmd::ToolGrid)->trigger();
        QVERIFY(theApp.m_pWorld->GetView()->IsGridVisible());

        QCOMPARE(Frame()->Command(cmd::ToolMove)->toolTip(), QStringLiteral("Move (W)"));
        // A key changed in Customize shows in the tooltip.
        Frame()->Command(cmd::ToolMove)->setShortcut(QKeySequence(Qt::Key_M));
        QCOMPARE(Frame()->Command(cmd::ToolMove)->toolTip(), QStringLiteral("Move (M)"));
        Frame()->Command(cmd::ToolMove)->setShortcut(QKeySequence(Qt::Key_W));
    }

    // With the right button held the fly keys move the camera instead of
    // choosing tools, and the status bar shows the fly speed.
    void flyingTakesTheToolKeys()
    {
        Doc()->SetEditMode(0);
        const QPoint centre(View3D()->width() / 2, View3D()->height() / 2);
        QTest::mousePress(View3D(), Qt::RightButton, {}, centre);
        QVERIFY(Camera()->IsFlying());
        const auto before = Camera()->GetPlacement();
        QTest::keyPress(View3D(), Qt::Key_W);
        for (int i = 0; i < 10; ++i)
        {
            QTest::qWait(20);
            theApp.OnIdle(0);
        }
        QTest::keyRelease(View3D(), Qt::Key_W);
        QCOMPARE(Doc()->GetEditMode(), 0); // not the move tool
        const auto after = Camera()->GetPlacement();
        QVERIFY(std::abs(after.target[0] - before.target[0]) + std::abs(after.target[2] - before.target[2]) > 0.5f);
        QVERIFY2(Frame()->Status()->FlyText().startsWith(QStringLiteral("Fly speed 10")),
                 qPrintable(Frame()->Status()->FlyText()));
        QTest::mouseRelease(View3D(), Qt::RightButton, {}, centre);
        theApp.OnIdle(0);
        QVERIFY(Frame()->Status()->FlyText().isEmpty());
    }

    // Escape in the view ends a placement: the object following the mouse goes.
    void escapeEndsAPlacement()
    {
        auto* library = FramePane<CClassView>("pane-class-view");
        Frame()->SetActivePane(library);
        library->Tree()->expandAll();
        const auto items = library->Tree()->findItems(QStringLiteral("Crate"), Qt::MatchRecursive | Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        library->Tree()->setCurrentItem(items.front());
        QVERIFY(library->Placing());
        QCOMPARE(EditorMap().GetTotalObjectCount(), 0u); // it is no object of the map
        View3D()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(View3D()));
        QTest::keyClick(View3D(), Qt::Key_Escape);
        QVERIFY(!library->Placing());
        QCOMPARE(EditorMap().GetTotalObjectCount(), 0u);
        QVERIFY(Frame()->GetActivePane() == nullptr);
    }

    // The filter shows matching objects and their folders; Enter selects
    // and frames the first; edits while filtering are listed afresh.
    void theFileViewFilter()
    {
        Place("Props/Crate", 10, 10, "Ящик у двери");
        Place("Props/Crate", 20, 10, "Crate north");
        Place("Props/Barrel", -40, 30, "Barrel by the DOOR");
        Place("Buildings/House", 0, 0, "House");
        auto* list = FramePane<CFileView>("pane-file-view");
        list->show();
        list->raise();
        theApp.OnIdle(0);
        QTest::keyClicks(list->FilterBox(), QStringLiteral("door"));
        QCOMPARE(Shown(list), (QStringList{"Barrel by the DOOR"}));
        QCOMPARE(list->Model()->FolderCount(), 1);
        QVERIFY(list->Tree()->isExpanded(list->Model()->index(0, 0)));
        list->FilterBox()->setText(QStringLiteral("ДВЕР"));
        QCOMPARE(Shown(list), (QStringList{"Ящик у двери"}));
        QTest::keyClick(list->FilterBox(), Qt::Key_Return);
        QCOMPARE(QString::fromStdString(Doc()->GetSelection()->GetName()), QStringLiteral("Ящик у двери"));
        Settle();
        QTRY_VERIFY_WITH_TIMEOUT(Near(Camera()->GetPlacement().target, 10, 10), 10000);

        // A new match appears once the change is in.
        list->FilterBox()->setText(QStringLiteral("cr"));
        QCOMPARE(Shown(list), (QStringList{"Crate north"}));
        Place("Props/Barrel", 5, 5, "Crater rim");
        QTRY_COMPARE(Shown(list), (QStringList{"Crate north", "Crater rim"}));
        list->FilterBox()->clear();
        QCOMPARE(Shown(list).size(), 5);
    }

    // The filter's matching: part of a name, any case, any script.
    void nameMatching()
    {
        const std::pair<const char*, const char*> matches[] = {
            {"Crate 12", "crate"},     {"Crate 12", "E 1"},         {"Ящик", "ящ"},   {"ЁЛКА", "ёлк"},
            {"Straße", "STRASSE"},     {"Ελλάδα", "ΛΛΆ"},           {"Ærø", "ærø"},   {"x", ""},
        };
        const std::pair<const char*, const char*> misses[] = {
            {"Crate", "crates"}, {"Ящик", "ящики"}, {"Barrel", "barrels"}, {"", "a"},
        };
        NameFilter filter;
        filter.Clear();
        int n = 0;
        for (const auto& [name, text] : matches)
            filter.Add({0, static_cast<unsigned>(n++)}, name);
        for (const auto& [name, text] : misses)
            filter.Add({0, static_cast<unsigned>(n++)}, name);
        n = 0;
        for (const auto& [name, text] : matches)
        {
            const auto& found = filter.Match(QString::fromUtf8(text));
            QVERIFY2(std::find(found.begin(), found.end(), static_cast<std::uint32_t>(n)) != found.end(),
                     qPrintable(QStringLiteral("%1 in %2").arg(QString::fromUtf8(text), QString::fromUtf8(name))));
            ++n;
        }
        for (const auto& [name, text] : misses)
        {
            const auto& found = filter.Match(QString::fromUtf8(text));
            QVERIFY2(std::find(found.begin(), found.end(), static_cast<std::uint32_t>(n)) == found.end(),
                     qPrintable(QStringLiteral("%1 not in %2").arg(QString::fromUtf8(text), QString::fromUtf8(name))));
            ++n;
        }
        // Narrowing and widening again give the same as a fresh search.
        QCOMPARE(filter.Match(QStringLiteral("r")).size(), filter.Match(QStringLiteral("r")).size());
        const std::size_t wide = filter.Match(QStringLiteral("a")).size();
        filter.Match(QStringLiteral("ab"));
        QCOMPARE(filter.Match(QStringLiteral("a")).size(), wide);
    }
};

int main(int argc, char** argv)
{
    NavigationTest test;
    return RunEditorTests(test, argc, argv, [] { return CreateEditorFrame(theApp); }, messages);
}

#include "NavigationTest.moc"
