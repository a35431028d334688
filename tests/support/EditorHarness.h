#pragma once

// Runs a QtTest object inside the real editor: the application started as
// main starts it, settings in a folder of their own, boxes answered.
#include <QDockWidget>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <vector>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "engine/Engine.h"
#include "app/MessageService.h"
#include "tests/support/RecordingMessages.h"
#include "frame/MainFrame.h"
#include "tests/support/KeepGlDriverLoaded.h"

inline CMainFrame* Frame()
{
    return dynamic_cast<CMainFrame*>(theApp.GetMainWnd());
}

inline CMapEditorDoc* Doc()
{
    return theApp.GetDocument();
}

inline vel::edit::IMap& EditorMap()
{
    return *theApp.m_pWorld->GetEdit()->GetMap();
}

// Each test starts on a new empty map with no active pane and no boxes seen.
inline void ResetEditor(RecordingMessages& messages)
{
    messages.boxes.clear();
    Frame()->SetActivePane(nullptr);
    Doc()->OnNewDocument();
}

// ResetEditor with the main window active, so that keys reach its
// shortcuts; false when the window manager would not give it the focus.
inline bool ResetActiveEditor(RecordingMessages& messages)
{
    ResetEditor(messages);
    Frame()->activateWindow();
    return QTest::qWaitForWindowActive(Frame());
}

// A command as the menu gives it: enabled as the idle pass leaves it.
inline void TriggerCommand(UINT id)
{
    theApp.OnIdle(0);
    QVERIFY(Frame()->Command(id)->isEnabled());
    Frame()->Command(id)->trigger();
}

inline int MapObjectCount()
{
    return static_cast<int>(EditorMap().GetAllObjectIds().size());
}

// The frame's pane with this object name, as its own type.
template <class T>
T* FramePane(const char* name)
{
    return dynamic_cast<T*>(Frame()->findChild<QDockWidget*>(name));
}

inline int RunEditorTests(QObject& test, int argc, char** argv, const std::function<QMainWindow*()>& createFrame,
                          MessageService& messages, QStringList appArguments = {})
{
    KeepGlDriverLoaded();
    SetMessageService(&messages);
    // Settings of their own, or the folder a test names to keep them
    // from one start of the editor to the next.
    QTemporaryDir dir;
    const QString kept = qEnvironmentVariable("VEL_TEST_SETTINGS");
    // Data (autosave backups, the log) of its own too, unless a test names
    // a folder (VEL_TEST_DATA, or XDG_DATA_HOME with kept settings).
    if (!qEnvironmentVariableIsEmpty("VEL_TEST_DATA"))
        qputenv("XDG_DATA_HOME", qgetenv("VEL_TEST_DATA"));
    else if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME") || qEnvironmentVariableIsEmpty("VEL_TEST_SETTINGS"))
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    // And a cache (library previews) of its own.
    if (qEnvironmentVariableIsEmpty("VEL_TEST_CACHE"))
        qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
    else
        qputenv("XDG_CACHE_HOME", qgetenv("VEL_TEST_CACHE"));
    // QTest::qExec sets this while the editor's threads may be reading the
    // environment (the GL driver does, making previews): set before any
    // thread starts, that later set replaces an entry instead of moving
    // the whole table under them.
    qputenv("QT_QTESTLIB_RUNNING", "1");
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, kept.isEmpty() ? dir.filePath("settings") : kept);
    theApp.m_createFrame = createFrame;
    appArguments.prepend(QStringLiteral("editor_tests"));
    std::vector<QByteArray> bytes;
    for (const QString& a : appArguments)
        bytes.push_back(a.toUtf8());
    std::vector<char*> appArgv;
    for (QByteArray& b : bytes)
        appArgv.push_back(b.data());
    appArgv.push_back(nullptr);
    int appArgc = static_cast<int>(bytes.size());
    if (!theApp.InitInstance(appArgc, appArgv.data()))
        return 3;
    if (!QTest::qWaitForWindowExposed(theApp.GetMainWnd()))
        return 4;
    const int result = QTest::qExec(&test, argc, argv);
    theApp.ExitInstance();
    return result;
}
