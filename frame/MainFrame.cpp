/*
 * Builds the editor's main window and ties its commands to the open map. Actions are registered
 * under an id in m_commands, and toolbars, menus and the Customize dialog's callers reach them
 * through Command, so registration has to come before the bars and menus are made. The map view,
 * once set, passes its document on to the panes. An idle handler keeps command states and the
 * status bar current, while view options go to QSettings and are read back at the next start.
 */
#include "frame/MainFrame.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>
#include <QToolButton>
#include <QStatusBar>
#include <QUndoStack>
#include <QUndoView>

#include "app/DialogFolders.h"
#include "app/DocumentManager.h"
#include "app/Framing.h"
#include "app/Translations.h"
#include "app/EditorContext.h"
#include "app/MapEditorDoc.h"
#include "app/QtStrings.h"
#include "app/MapEditorView.h"
#include "app/MessageService.h"
#include "app/StandardKeys.h"
#include "app/LibraryFolders.h"
#include "engine/Engine.h"
#include "frame/CommandIds.h"
#include "frame/StatusInfo.h"
#include "frame/CustomToolBar.h"
#include "frame/CustomizeDialog.h"
#include "frame/OptionsDialog.h"
#include "frame/PropertiesWnd.h"
#include "frame/ViewPane.h"
#include "frame/ViewSettings.h"

namespace
{

const std::vector<UINT> StandardButtons = {cmd::FileNew,   cmd::FileOpen, cmd::FileSave,  0,
                                           cmd::EditCut,   cmd::EditCopy, cmd::EditPaste, 0,
                                           cmd::EditUndo,  cmd::EditRedo, 0,              cmd::FilePrint,
                                           cmd::AppAbout};
const std::vector<UINT> EditButtons = {cmd::ToolNone,        cmd::ToolMove,       cmd::ToolRotate,     cmd::ToolScale, 0,
                                       cmd::ToolCube,        cmd::ToolMagnet,     cmd::ToolRandomAngle,
                                       cmd::ToolRandomSize,  cmd::ToolGrid,       cmd::ViewGridSmaller,
                                       cmd::ViewGridLarger,  cmd::ToolSurfaces,   cmd::ToolAlignToNormal,
                                       cmd::ToolLocalAxes,   0,
                                       cmd::ToolPerspective, cmd::ToolIsometric,  cmd::ToolTop};

} // namespace

// The order matters: OnCreate makes the commands, bars and panes, then the central view is made,
// and the layout is restored once the widgets it concerns exist.
CMainFrame::CMainFrame(EditorContext& context, const PaneFactory& createPanes, const ViewFactory& createView)
    : m_context(context)
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    resize(1280, 860);
    OnCreate(createPanes);
    // The view comes after the panes because SetMapView uses the panes and the Copies Linked
    // command without checking them. An empty factory gives a plain widget instead.
    setCentralWidget(createView ? createView(this) : new QWidget(this));
    RestoreLayout();
    // Edit() goes through the world without a check, so the stored options are applied only when
    // there is one.
    if (World())
    {
        World()->GetView()->SetGridVisible(QSettings().value(view_settings::Grid, true).toBool());
        // The engine brings a stored step that is not one into range.
        Edit()->GetManipulator()->SetGridStep(QSettings().value(view_settings::GridStep, 1.0).toFloat());
        // With nothing stored yet, resting on surfaces starts on, while turning to the normal and
        // local axes start off.
        Edit()->GetManipulator()->SetSurfaceOption(QSettings().value(view_settings::Surfaces, true).toBool());
        Edit()->GetManipulator()->SetAlignToNormalOption(QSettings().value(view_settings::AlignToNormal, false).toBool());
        Edit()->GetManipulator()->SetLocalAxesOption(QSettings().value(view_settings::LocalAxes, false).toBool());
    }
    // The context keeps the handler, so it must not hold a bare pointer to the frame. The QPointer
    // turns null when the frame is destroyed, and the handler then does nothing.
    QPointer<CMainFrame> self(this);
    m_context.AddIdleHandler([self] {
        if (!self)
            return;
        // Being refreshed on idle, these states follow changes in the document without each change
        // having to announce itself here.
        self->UpdateCommandStates();
        self->UpdateSelectionCommands();
        self->UpdateArrangeCommands();
        self->m_statusInfo->Update(self->Doc(), self->m_pMapView);
    });
    // A pane, or a control inside it, that takes the focus becomes active.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The walk goes from the focused widget up through its parents and stops at the nearest
        // pane. When focus goes to no widget, or to one outside the panes, the active pane stays
        // as it was.
        for (QWidget* w = now; w; w = w->parentWidget())
        {
            if (auto* pane = dynamic_cast<CViewPane*>(w))
            {
                pane->OnSetFocus();
                return;
            }
        }
    });
}

CMainFrame::~CMainFrame()
{
    // The view outlives this part of the frame (Qt deletes children later).
    if (m_pMapView)
        m_pMapView->SetHost(nullptr);
}

CMapEditorDoc* CMainFrame::Doc() const
{
    return m_context.Document();
}

// Gives the document only while it has a world, so callers that edit need one null check instead
// of two.
CMapEditorDoc* CMainFrame::EditableDoc() const
{
    return World() ? Doc() : nullptr;
}

vel::game::IWorld* CMainFrame::World() const
{
    return Doc() ? Doc()->GetWorld() : nullptr;
}

// Needs a world: check World() or EditableDoc() before calling this.
vel::edit::IEdit* CMainFrame::Edit() const
{
    return World()->GetEdit();
}

// Makes an action and registers it under its id. The icon is a bare name: "tool-move" becomes
// ":/icons/tool-move.svg", and an empty one leaves the action without an icon.
QAction* CMainFrame::AddCommand(UINT id, const QString& text, const QString& icon, const QList<QKeySequence>& shortcuts)
{
    auto* action = new QAction(text, this);
    action->setData(id);
    if (!icon.isEmpty())
        action->setIcon(QIcon(QStringLiteral(":/icons/") + icon + QStringLiteral(".svg")));
    action->setShortcuts(shortcuts);
    // Tooltips name the key, also after Customize changed it.
    const auto showKey = [action] {
        // "&Print..." becomes "Print"; an action with the key G would read "Grid (G)". Only the
        // first shortcut is named.
        QString tip = action->text().remove(QLatin1Char('&')).remove(QStringLiteral("..."));
        if (!action->shortcut().isEmpty())
            tip += QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
        // setToolTip emits changed, which runs this lambda again; the second run finds the text
        // equal and ends there.
        if (action->toolTip() != tip)
            action->setToolTip(tip);
    };
    connect(action, &QAction::changed, action, showKey);
    showKey();
    // Adding the action to the window lets its shortcut work even if no menu or toolbar shows it.
    addAction(action);
    m_commands[id] = action;
    // Ids in the tool range share one handler and are checkable, so AddCommand is enough for them.
    // Other ids need a connect of their own at the call.
    if (id >= cmd::ToolFirst && id <= cmd::ToolLast)
    {
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, id] { OnToolCommand(id); });
    }
    return action;
}

// Commands are registered first, as the toolbars and menus below look them up by id. The status
// bar has to exist before StatusInfo, the library progress and the Status Bar menu entry, which
// all use it.
void CMainFrame::OnCreate(const PaneFactory& createPanes)
{
    DocumentManager* docs = m_context.Documents();
    // These actions come from the document manager, which keeps their behaviour; the frame only
    // adds icons and files them under its own ids.
    const std::pair<UINT, QAction*> fileCommands[] = {{cmd::FileNew, docs->NewAction()},
                                                      {cmd::FileOpen, docs->OpenAction()},
                                                      {cmd::FileSave, docs->SaveAction()},
                                                      {cmd::FileSaveAs, docs->SaveAsAction()}};
    // Runs parallel to fileCommands, entry by entry; nullptr leaves Save As without an icon.
    const char* const fileIcons[] = {"file-new", "file-open", "file-save", nullptr};
    for (std::size_t i = 0; i < std::size(fileCommands); ++i)
    {
        QAction* a = fileCommands[i].second;
        if (fileIcons[i])
            a->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(fileIcons[i]))));
        addAction(a);
        m_commands[fileCommands[i].first] = a;
    }
    // Nothing to print in a map yet.
    AddCommand(cmd::FilePrint, tr("&Print..."), "file-print")->setEnabled(false);
    AddSelectionCommands();
    AddHistoryCommands();
    connect(AddCommand(cmd::AppAbout, tr("&About MapEditor..."), "help-about"), &QAction::triggered, this,
            [this] { m_context.ShowAbout(); });
    // Exit closes the window instead of quitting the application directly, so it passes through
    // closeEvent, where the layout is saved.
    connect(AddCommand(cmd::AppExit, tr("E&xit"), QString(), StandardKeys(QKeySequence::Quit)), &QAction::triggered, this,
            &QWidget::close);
    connect(AddCommand(cmd::ViewCustomize, tr("Customize...")), &QAction::triggered, this,
            [this] { OnViewCustomize(); });
    connect(AddCommand(cmd::LibraryAddFolder, tr("Add &Library Folder...")), &QAction::triggered, this, [this] {
        // The dialog's starting folder is derived from the map's path, so a document must exist
        // here. An empty answer adds no folder.
        const QString folder =
            Messages().FolderName(tr("Add Library Folder"), DialogStartFolder(Doc()->GetPathName()));
        RememberDialogChoice(folder);
        if (!folder.isEmpty())
            m_context.Library()->AddFolder(folder);
    });
    connect(AddCommand(cmd::LibraryResetFolders, tr("&Reset Library Folders")), &QAction::triggered, this,
            [this] { m_context.Library()->ClearFolders(); });
    connect(AddCommand(cmd::EditPreferences, tr("Pr&eferences..."), QString(), StandardKeys(QKeySequence::Preferences)),
            &QAction::triggered, this, [this] {
                // show() returns at once, so the dialog can't live on the stack; it deletes itself
                // when closed.
                auto* dialog = new OptionsDialog(m_context, this);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->show();
            });
    // The keys of the common 3D editors; W, A, S, D, Q, E fly while the
    // right button is held in the 3D view, where the view takes them.
    const auto key = [](int k) { return QList<QKeySequence>{QKeySequence(k)}; };
    AddCommand(cmd::ToolNone, tr("No edit mode"), "tool-none", key(Qt::Key_Q));
    AddCommand(cmd::ToolMove, tr("Move"), "tool-move", key(Qt::Key_W));
    AddCommand(cmd::ToolRotate, tr("Rotate"), "tool-rotate", key(Qt::Key_E));
    AddCommand(cmd::ToolScale, tr("Scale"), "tool-scale", key(Qt::Key_R));
    AddCommand(cmd::ToolCube, tr("Bounding cubes"), "tool-cube");
    AddCommand(cmd::ToolMagnet, tr("Magnet"), "tool-magnet");
    AddCommand(cmd::ToolRandomAngle, tr("Random angle"), "tool-random-angle");
    AddCommand(cmd::ToolRandomSize, tr("Random size"), "tool-random-size");
    AddCommand(cmd::ToolGrid, tr("&Grid"), "tool-grid", key(Qt::Key_G));
    // The two grid step commands connect to StepGrid themselves, with a factor to multiply the
    // present step by.
    connect(AddCommand(cmd::ViewGridSmaller, tr("Grid Step S&maller"), "grid-smaller", key(Qt::Key_BracketLeft)),
            &QAction::triggered, this, [this] { StepGrid(0.5f); });
    connect(AddCommand(cmd::ViewGridLarger, tr("Grid Step La&rger"), "grid-larger", key(Qt::Key_BracketRight)),
            &QAction::triggered, this, [this] { StepGrid(2.0f); });
    AddCommand(cmd::ToolSurfaces, tr("Rest on Surfaces"), "surface-rest");
    AddCommand(cmd::ToolAlignToNormal, tr("Turn to Surface Normal"), "surface-normal");
    AddCommand(cmd::ToolLocalAxes, tr("Local Axes"), "local-axes", key(Qt::Key_X));
    AddCommand(cmd::ToolPerspective, tr("Perspective camera"), "tool-perspective", key(Qt::Key_1));
    AddCommand(cmd::ToolIsometric, tr("Isometric camera"), "tool-iso", key(Qt::Key_2));
    AddCommand(cmd::ToolTop, tr("Top camera"), "tool-top", key(Qt::Key_3));
    AddFramingCommands();
    AddArrangeCommands();
    AddScriptCommands();

    m_wndMenuBar = menuBar();
    m_wndToolBar = CreateToolBar(tr("Standard"), QStringLiteral("toolbar-standard"), StandardButtons);
    m_wndStatusBar = statusBar();
    const char* const indicators[] = {"CAP", "NUM", "SCRL"};
    const QString indicatorTexts[] = {tr("CAP"), tr("NUM"), tr("SCRL")};
    for (int i = 0; i < 3; ++i)
    {
        // The label's text is translated but its object name is not, so a lookup by name works in
        // any language.
        m_indicators[i] = new QLabel(indicatorTexts[i], m_wndStatusBar);
        m_indicators[i]->setObjectName(QString::fromLatin1(indicators[i]));
        m_indicators[i]->setEnabled(false);
        m_wndStatusBar->addPermanentWidget(m_indicators[i]);
    }
    m_statusInfo = std::make_unique<StatusInfo>(m_wndStatusBar);
    ShowLibraryReading();
    m_wndStatusBar->showMessage(tr("Ready"));
    CreateDockingPanes(createPanes);
    m_wndEditToolBar = CreateToolBar(tr("Edit map"), QStringLiteral("toolbar-edit"), EditButtons);
    CreateMenus();
}

void CMainFrame::AddFramingCommands()
{
    connect(AddCommand(cmd::ViewFrameSelection, tr("&Frame Selection"), QString(), {QKeySequence(Qt::Key_F)}),
            &QAction::triggered, this, [this] {
                // The message appears only when there is a document and the framing reports
                // failure; with no document the command does nothing.
                if (CMapEditorDoc* doc = Doc(); doc && !framing::FrameSelection(*doc))
                    m_wndStatusBar->showMessage(tr("Nothing is selected to frame"), 5000);
            });
    connect(AddCommand(cmd::ViewFrameAll, tr("Frame &All"), QString(), {QKeySequence(Qt::Key_Home)}),
            &QAction::triggered, this, [this] { framing::FrameAll(*Doc()); });
}

void CMainFrame::AddLanguageMenu(QMenu* menu)
{
    // Takes effect at the next start: every text is made once, when the
    // window is built.
    menu->setObjectName(QStringLiteral("menu-language"));
    // The group makes the entries exclusive, so checking one language unchecks the one before. It
    // belongs to the menu and goes with it.
    auto* group = new QActionGroup(menu);
    const auto add = [&](const QString& code, const QString& name) {
        QAction* a = menu->addAction(name);
        a->setCheckable(true);
        a->setData(code);
        // The stored setting decides the check mark; a stored code that matches no entry leaves
        // them all unchecked.
        a->setChecked(translations::Setting() == code);
        group->addAction(a);
        // The code is captured by value, since the parameter is gone by the time the entry is
        // clicked.
        connect(a, &QAction::triggered, this, [this, code] {
            translations::SetSetting(code);
            m_wndStatusBar->showMessage(tr("The language changes at the next start"), 5000);
        });
    };
    add(QString(), tr("System language"));
    menu->addSeparator();
    int count = 0;
    const translations::Language* languages = translations::Offered(count);
    // Names are read as UTF-8 because a language's own name may need letters outside Latin-1.
    for (int i = 0; i < count; ++i)
        add(QString::fromLatin1(languages[i].code), QString::fromUtf8(languages[i].name));
}

// The choice is stored even without a world, so it still holds at the next start.
void CMainFrame::SetGrid(bool on)
{
    if (World())
        World()->GetView()->SetGridVisible(on);
    QSettings().setValue(view_settings::Grid, on);
    UpdateCommandStates();
}

void CMainFrame::StepGrid(float factor)
{
    if (!World())
        return;
    vel::edit::IManipulator* manipulator = Edit()->GetManipulator();
    // Scales the present step: from 1.0, a factor of 0.5 asks for 0.5 and a factor of 2 asks for
    // 2.0.
    manipulator->SetGridStep(manipulator->GetGridStep() * factor);
    // The step is read back from the manipulator, not computed here, so what is stored is the step
    // really in force.
    QSettings().setValue(view_settings::GridStep, manipulator->GetGridStep());
    UpdateCommandStates();
}

// Needs the status bar, and does nothing when the context has no library.
void CMainFrame::ShowLibraryReading()
{
    LibraryFolders* folders = m_context.Library();
    if (!folders)
        return;
    // Library folders read in the background: how far, and a way to stop.
    auto* reading = new QProgressBar(m_wndStatusBar);
    reading->setObjectName(QStringLiteral("library-reading"));
    // Progress comes in thousandths: 250 fills a quarter of the bar, and %p in the format shows it
    // as 25.
    reading->setRange(0, 1000);
    reading->setMaximumWidth(180);
    reading->setFormat(tr("Reading the library %p%"));
    auto* cancel = new QToolButton(m_wndStatusBar);
    cancel->setObjectName(QStringLiteral("library-reading-cancel"));
    cancel->setText(tr("Cancel"));
    m_wndStatusBar->addPermanentWidget(reading);
    m_wndStatusBar->addPermanentWidget(cancel);
    // A reading may have begun before this window was built, so the first state is asked for and
    // not left to the next signal.
    reading->setVisible(folders->IsReading());
    cancel->setVisible(folders->IsReading());
    // Each report also shows both widgets, which brings them back when a new reading starts after
    // an earlier one ended.
    connect(folders, &LibraryFolders::ReadingProgress, reading, [reading, cancel](int perMille) {
        reading->setValue(perMille);
        reading->show();
        cancel->show();
    });
    connect(folders, &LibraryFolders::ReadingEnded, reading, [reading, cancel] {
        reading->hide();
        cancel->hide();
    });
    connect(cancel, &QToolButton::clicked, folders, &LibraryFolders::CancelReading);
}

// Looks at every shortcut of a command, not just the first. A disabled command does not claim its
// keys, so the answer can change with the command states.
bool CMainFrame::IsCommandShortcut(const QKeySequence& key) const
{
    for (const auto& [id, action] : m_commands)
    {
        if (action->isEnabled() && action->shortcuts().contains(key))
            return true;
    }
    return false;
}

// Runs while the window is being built and uses the document unchecked, so the context must have
// one by then.
void CMainFrame::AddHistoryCommands()
{
    // The undo stack's own actions: their text names the step ("&Undo Move")
    // and they are greyed when there is nothing to undo or redo.
    QUndoStack* stack = Doc()->GetUndoStack();
    // The stack makes these actions itself, so they bypass AddCommand and have to be given their
    // id, icon and place in m_commands below.
    const std::pair<UINT, QAction*> commands[] = {{cmd::EditUndo, stack->createUndoAction(this, tr("&Undo"))},
                                                  {cmd::EditRedo, stack->createRedoAction(this, tr("&Redo"))}};
    for (const auto& [id, action] : commands)
    {
        action->setData(id);
        action->setIcon(QIcon(id == cmd::EditUndo ? QStringLiteral(":/icons/edit-undo.svg")
                                                  : QStringLiteral(":/icons/edit-redo.svg")));
        addAction(action);
        m_commands[id] = action;
    }
    Command(cmd::EditUndo)->setShortcuts(StandardKeys(QKeySequence::Undo));
    // Both common redo keys are set outright, whatever the platform's standard one is; the first
    // is the one menus show.
    Command(cmd::EditRedo)->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
}

// The object name has to be unique in the window, because QMainWindow uses it to recognise a
// toolbar when it saves and restores its state.
CustomToolBar* CMainFrame::CreateToolBar(const QString& caption, const QString& objectName,
                                         const std::vector<UINT>& ids)
{
    // The bar gets a lookup function, not the actions, so it depends on ids alone and needs no
    // knowledge of the frame's command table.
    auto* bar = new CustomToolBar(caption, objectName, [this](UINT id) { return Command(id); },
                                  [this] { OnViewCustomize(); }, this);
    bar->SetCommands(ids);
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

// Command gives null for an id that is not registered, so all ids used here must have been added
// in OnCreate beforehand.
void CMainFrame::CreateMenus()
{
    DocumentManager* docs = m_context.Documents();
    QMenu* file = m_wndMenuBar->addMenu(tr("&File"));
    for (UINT id : {cmd::FileNew, cmd::FileOpen, cmd::FileSave, cmd::FileSaveAs})
        file->addAction(Command(id));
    file->addSeparator();
    file->addSeparator();
    file->addAction(Command(cmd::LibraryAddFolder));
    file->addAction(Command(cmd::LibraryResetFolders));
    file->addSeparator();
    docs->AttachRecentFilesMenu(file->addMenu(tr("Recent &Files")));
    file->addSeparator();
    file->addAction(Command(cmd::AppExit));

    QMenu* edit = m_wndMenuBar->addMenu(tr("&Edit"));
    edit->addAction(Command(cmd::EditUndo));
    edit->addAction(Command(cmd::EditRedo));
    edit->addSeparator();
    for (UINT id : {cmd::EditCut, cmd::EditCopy, cmd::EditPaste, cmd::EditPasteHere, cmd::EditDuplicate})
        edit->addAction(Command(id));
    edit->addAction(Command(cmd::EditDelete));
    edit->addSeparator();
    edit->addAction(Command(cmd::EditSelectAll));
    edit->addAction(Command(cmd::EditSelectNone));
    edit->addAction(Command(cmd::EditInvertSelection));
    edit->addAction(Command(cmd::EditReplaceKind));
    edit->addSeparator();
    edit->addAction(Command(cmd::EditGroup));
    edit->addAction(Command(cmd::EditUngroup));
    edit->addAction(Command(cmd::EditDuplicateLinked));
    edit->addAction(Command(cmd::EditCopiesLinked));
    edit->addAction(Command(cmd::EditMakeUnique));
    edit->addAction(Command(cmd::EditSaveAsPrefab));
    edit->addAction(Command(cmd::EditUpdatePrefab));
    edit->addSeparator();
    AddArrangeMenus(edit);
    edit->addSeparator();
    // Select Same: the primary object's kind, or its value of a property
    // (one entry per property it has, built when the menu opens).
    QMenu* same = edit->addMenu(tr("Select Sa&me"));
    same->setObjectName(QStringLiteral("menu-select-same"));
    same->addAction(Command(cmd::EditSelectSameKind));
    QMenu* values = same->addMenu(tr("&Property Value"));
    connect(values, &QMenu::aboutToShow, this, [this, values] {
        // Without clearing, each opening would add the entries of the earlier ones again.
        values->clear();
        CMapEditorDoc* doc = EditableDoc();
        // With no editable document or nothing selected, the submenu opens empty.
        const ObjHandle<vel::edit::IMapObject> primary = doc ? doc->GetSelection() : ObjHandle<vel::edit::IMapObject>();
        if (!primary)
            return;
        for (const vel::edit::PropertyInfo& p : doc->GetObjectProperties(primary->GetId()))
        {
            // The name is copied because the handler runs after this list of properties is gone.
            const std::string name = p.name;
            QString text = ToCString(name + " = " + p.value);
            text.replace(QLatin1Char('&'), QStringLiteral("&&")); // text, not a key
            connect(values->addAction(text), &QAction::triggered, this, [this, name] {
                // The document is asked for again at the click, so the handler holds no pointer
                // from the time the menu opened.
                if (CMapEditorDoc* doc = EditableDoc())
                    doc->SelectSamePropertyValue(name);
            });
        }
    });
    edit->addSeparator();
    for (UINT id : {cmd::EditHideSelection, cmd::EditHideOthers, cmd::EditShowHidden, cmd::EditLockSelection,
                    cmd::EditUnlockAll})
        edit->addAction(Command(id));
    edit->addSeparator();
    edit->addAction(Command(cmd::EditPreferences));

    QMenu* view = m_wndMenuBar->addMenu(tr("&View"));
    m_barsMenu = view->addMenu(tr("&Toolbars and Docking Windows"));
    // Rebuilt at each opening, since user toolbars come and go and some panes are optional. The
    // toggle actions belong to their bars and panes, so clearing the menu does not delete them.
    connect(m_barsMenu, &QMenu::aboutToShow, this, [this] {
        m_barsMenu->clear();
        for (CustomToolBar* bar : ToolBars())
            m_barsMenu->addAction(bar->toggleViewAction());
        m_barsMenu->addSeparator();
        for (QDockWidget* pane : Panes())
            m_barsMenu->addAction(pane->toggleViewAction());
    });
    QAction* status = view->addAction(tr("&Status Bar"));
    status->setData(cmd::ViewStatusBar);
    status->setCheckable(true);
    // Checked before the connect below, so this first state does not touch the bar's visibility.
    status->setChecked(true);
    connect(status, &QAction::toggled, m_wndStatusBar, &QWidget::setVisible);
    view->addSeparator();
    view->addAction(Command(cmd::ViewFrameSelection));
    view->addAction(Command(cmd::ViewFrameAll));
    view->addAction(Command(cmd::ToolGrid));
    view->addAction(Command(cmd::ViewGridSmaller));
    view->addAction(Command(cmd::ViewGridLarger));
    view->addSeparator();
    for (UINT id : {cmd::ToolSurfaces, cmd::ToolAlignToNormal, cmd::ToolLocalAxes})
        view->addAction(Command(id));
    view->addSeparator();
    for (UINT id : {cmd::ToolPerspective, cmd::ToolIsometric, cmd::ToolTop})
        view->addAction(Command(id));
    view->addSeparator();
    AddLanguageMenu(view->addMenu(tr("&Language")));
    view->addAction(Command(cmd::ViewCustomize));

    // Created empty here and kept as a member; it must exist before AddScriptMenus is called at
    // the end.
    m_scriptsMenu = m_wndMenuBar->addMenu(tr("&Scripts"));
    QMenu* help = m_wndMenuBar->addMenu(tr("Hel&p")); // Alt+H shows hidden objects
    help->addAction(Command(cmd::AppAbout));
    AddScriptMenus(file, help);
}

// Returns null for an unknown id, so a caller with an id from outside has to check.
QAction* CMainFrame::Command(UINT id) const
{
    const auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

std::vector<UINT> CMainFrame::CommandIds() const
{
    std::vector<UINT> ids;
    for (const auto& [id, action] : m_commands)
        ids.push_back(id);
    return ids;
}

// The two built-in bars come first, then the user's in the order they were created.
std::vector<CustomToolBar*> CMainFrame::ToolBars() const
{
    std::vector<CustomToolBar*> bars = {m_wndToolBar, m_wndEditToolBar};
    bars.insert(bars.end(), m_userToolBars.begin(), m_userToolBars.end());
    return bars;
}

// Compares pointers only and never looks inside the bar, so null or a built-in bar simply gives
// false.
bool CMainFrame::IsUserToolBar(const CustomToolBar* toolbar) const
{
    return std::find(m_userToolBars.begin(), m_userToolBars.end(), toolbar) != m_userToolBars.end();
}

std::vector<QDockWidget*> CMainFrame::Panes() const
{
    // These six are listed unconditionally, so they must have been created before this is called;
    // the three below are listed only if they exist.
    std::vector<QDockWidget*> panes{m_wndClassView, m_wndFileView, m_wndTraceView, m_wndOutput, m_wndProperties, m_wndHistory};
    if (m_wndLayers)
        panes.push_back(m_wndLayers);
    if (m_wndConflicts)
        panes.push_back(m_wndConflicts);
    if (m_wndConsole)
        panes.push_back(m_wndConsole);
    return panes;
}

// Keeps at most one pane marked active: each edit pane is told whether it is the one. Passing null
// clears the mark on all of them.
void CMainFrame::SetActivePane(CViewPane* pane)
{
    if (pane == m_pActivePane)
        return;
    m_pActivePane = pane;
    for (CViewPane* p : m_editPanes)
        p->SetEditActive(p == pane);
}

// Null until a pane has become active, so callers must allow for that.
MapPaneSlots* CMainFrame::GetActivePaneSlots()
{
    return m_pActivePane;
}

// Makes a view the frame's map view and hands its document to the panes. A null view is allowed:
// the panes then get a null document. Setting the same view again does nothing, which keeps
// repeated activation cheap.
void CMainFrame::SetMapView(CMapEditorView* view)
{
    if (view == m_pMapView)
        return;
    m_pMapView = view;
    // The view now refers back to this frame; the destructor takes that reference away, as the
    // view is destroyed later.
    if (view)
        view->SetHost(this);
    CMapEditorDoc* doc = view ? view->GetDocument() : nullptr;
    for (CViewPane* pane : {m_wndClassView, m_wndFileView, m_wndTraceView})
        pane->SetDocument(doc);
    // The properties pane is held under a more general type; one of another class is passed over.
    if (auto* properties = dynamic_cast<CPropertiesWnd*>(m_wndProperties))
        properties->SetDocument(doc);
    // The linked-copies mode is a menu check mark, so a newly shown document has to be brought in
    // line with it.
    if (doc)
        doc->SetCopiesLinked(Command(cmd::EditCopiesLinked)->isChecked());
}

void CMainFrame::OnViewCustomize()
{
    auto* dialog = new CustomizeDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

CustomToolBar* CMainFrame::OnToolbarCreateNew(const QString& name)
{
    QString objectName;
    // Counts up past names already in use: if the counter is at 1 and toolbar-user-1 and
    // toolbar-user-2 exist, the new bar becomes toolbar-user-3 and the counter ends at 4.
    do
        objectName = QStringLiteral("toolbar-user-%1").arg(m_nextUserToolBar++);
    while (findChild<QToolBar*>(objectName));
    // A new bar starts without buttons; they are added later.
    CustomToolBar* bar = CreateToolBar(name, objectName, {});
    m_userToolBars.push_back(bar);
    return bar;
}

void CMainFrame::DeleteUserToolbar(CustomToolBar* toolbar)
{
    // Built-in bars are refused here, so m_wndToolBar and m_wndEditToolBar can't be left dangling
    // by this call.
    if (!IsUserToolBar(toolbar))
        return;
    // Taken off the list first, so ToolBars() no longer offers a bar about to be deleted. The
    // deletion waits for the event loop, which lets the call come from one of the bar's own
    // handlers.
    std::erase(m_userToolBars, toolbar);
    removeToolBar(toolbar);
    toolbar->deleteLater();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The base class decides whether the window may close. The layout is saved only after it
    // agrees, so a refused close writes nothing.
    MapEditorWindow::closeEvent(event);
    if (event->isAccepted())
        SaveLayout();
}

void CMainFrame::changeEvent(QEvent* event)
{
    // Activated or deactivated alike: the view becomes the frame's map view.
    if (event->type() == QEvent::ActivationChange)
    {
        // The central widget may be the plain stand-by made without a view factory; the cast then
        // gives null and nothing happens.
        if (auto* view = dynamic_cast<CMapEditorView*>(centralWidget()))
            view->OnActivateFrame();
    }
    MapEditorWindow::changeEvent(event);
}
