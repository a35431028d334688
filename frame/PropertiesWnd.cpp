/*
 * Shows either a fixed set of sample properties or the document's current selection in one grid,
 * as the combo box says. Document announcements reach DocEvents, which marks what changed and
 * queues one FollowDocument; that compares target keys and then switches the view, refills the
 * rows or refreshes their values. Edits run the other way: in the selection view the grid's value
 * filter hands them to SelectionGrid, together with the document current at that moment.
 */
#include "frame/PropertiesWnd.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/EditorContext.h"
#include "app/MapDocObserver.h"
#include "app/MapEditorDoc.h"
#include "engine/Engine.h"
#include "frame/CustomPropertyBar.h"
#include "frame/PropertyGrid.h"
#include "frame/SelectionGrid.h"

using Kind = GridProperty::Kind;

// Apart from the picking display, the handlers touch no widget: they set flags and schedule.
// Selection events need no flag, since FollowDocument finds a new selection by comparing target
// keys.
class CPropertiesWnd::DocEvents : public MapDocObserver
{
public:
    explicit DocEvents(CPropertiesWnd& pane) : m_pane(pane) {}
    void OnSelectionChanged(const ObjHandle<vel::edit::IMapObject>&) override { m_pane.ScheduleFollow(); }
    void OnSelectionSetChanged() override { m_pane.ScheduleFollow(); }
    void OnTraceSelectionChanged() override { m_pane.ScheduleFollow(); }
    void OnMapObjRenamed(const ObjHandle<vel::edit::IMapObject>&) override { Values(); }
    void OnMapValuesChanged() override { Values(); }
    void OnTraceLayoutChanged() override
    {
        // Which paths use a waypoint, a path's nodes: rows built by Fill.
        m_pane.m_layoutChanged = true;
        Values();
    }
    void OnAssembliesChanged() override
    {
        // The "In group" row comes and goes with the groups.
        m_pane.m_layoutChanged = true;
        Values();
    }
    void OnMapOpened() override { Values(); }
    void OnMapClosing() override { Values(); }
    void OnTargetPickChanged() override { m_pane.m_customBar->ShowPicking(); }

private:
    void Values()
    {
        // The flag stays set until the selection view has taken in the change, even if another
        // view is shown meanwhile.
        m_pane.m_valuesChanged = true;
        m_pane.ScheduleFollow();
    }
    CPropertiesWnd& m_pane;
};

CPropertiesWnd::CPropertiesWnd(EditorContext& context, QWidget* parent)
    : QDockWidget(tr("Properties"), parent), m_context(context), m_docEvents(std::make_unique<DocEvents>(*this)),
      m_wndObjectCombo(new QComboBox), m_wndToolBar(new QToolBar),
      m_wndPropertyList(new CPropertyGrid)
{
    auto* content = new QWidget(this);
    m_wndObjectCombo->setParent(content);
    m_wndObjectCombo->addItems({tr("Properties Window"), tr("Application"), tr("Selection")});
    m_wndObjectCombo->model()->sort(0); // a sorted list
    // Sorting has moved the entries: in English the order is Application, Properties Window,
    // Selection, so row 0 is Application and not the first one added. This is why views are looked
    // up by text, not by index.
    m_wndObjectCombo->setCurrentIndex(0);
    // The activated signal comes from user action only, so ShowView can move the combo box itself
    // without being taken for a user's choice.
    connect(m_wndObjectCombo, &QComboBox::activated, this, [this] {
        const QString name = m_wndObjectCombo->currentText();
        // Picking "Selection" by hand clears the flag again, and the pane resumes following.
        m_userChoseOther = name != tr("Selection");
        ShowView(name);
    });
    m_wndObjectCombo->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));

    m_wndToolBar->setParent(content);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar-183"));
    m_wndToolBar->setIconSize(QSize(16, 16));
    m_wndToolBar->setMovable(false);
    struct Button
    {
        UINT id;
        const char* icon;
    };
    for (const Button& b : {Button{154, "props-expand"}, Button{151, "props-sort"}, Button{152, "props-sheet"},
                            Button{153, "props-events"}})
    {
        QAction* action = m_wndToolBar->addAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(b.icon))), QString());
        action->setData(b.id);
        if (b.id == 154)
            connect(action, &QAction::triggered, this, [this] { OnExpandAll(); });
        if (b.id == 151)
        {
            action->setCheckable(true);
            connect(action, &QAction::triggered, this, [this, action] {
                OnSortProperties();
                // A checkable action flips itself when clicked, so the check is set again from the
                // grid's mode, which is the state that counts.
                CCmdUI ui{151, action};
                OnUpdateSortProperties(&ui);
            });
        }
    }

    m_wndPropertyList->setParent(content);
    m_selection = std::make_unique<SelectionGrid>(*m_wndPropertyList, [this](const QString& why) { Refuse(why); });
    m_customBar = new CustomPropertyBar(
        [this]() -> const vel::edit::PropertyInfo* {
            // The current row is looked up at each call, so the bar holds no row pointer that a
            // refill could leave dangling. PropertyOf gives null when no row is current.
            return m_selection->CustomOf(m_wndPropertyList->PropertyOf(m_wndPropertyList->Tree()->currentItem()));
        },
        [this](const QString& why) { Refuse(why); }, [this](const QString& what) { m_context.ShowStatus(what); }, content);
    m_customBar->hide();
    connect(m_wndPropertyList->Tree(), &QTreeWidget::currentItemChanged, m_customBar, [this] { m_customBar->ShowCurrent(); });
    // The combo box starts on a sample view, so the grid needs the sample rows before any document
    // is set.
    FillPropertyList();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_wndObjectCombo);
    layout->addWidget(m_wndToolBar);
    layout->addWidget(m_customBar);
    layout->addWidget(m_wndPropertyList, 1);
    setWidget(content);
    // Focus goes to the grid; this pane is not an editing pane.
    setFocusProxy(m_wndPropertyList);
}

// Reports refusals from both the selection grid and the custom bar, so they look alike whichever
// took the edit.
void CPropertiesWnd::Refuse(const QString& why)
{
    m_context.Log(QStringLiteral("Refused: %1").arg(why));
    m_context.ShowStatus(why);
}

CPropertiesWnd::~CPropertiesWnd()
{
    // The destructor body runs before members and child widgets are destroyed, so the observer is
    // unregistered while m_docEvents still exists.
    SetDocument(nullptr);
}

void CPropertiesWnd::SetDocument(CMapEditorDoc* doc)
{
    // Also keeps the same document from getting the observer twice.
    if (m_pDoc == doc)
        return;
    // The old document is called here, so it must still be alive when it is replaced or when the
    // pane is destroyed.
    if (m_pDoc)
        m_pDoc->RemoveObserver(m_docEvents.get());
    m_pDoc = doc;
    m_customBar->SetDocument(doc);
    if (m_pDoc)
        m_pDoc->AddObserver(m_docEvents.get());
    // What is selected now is not a change: the view stays as it is.
    m_shownTarget = SelectionGrid::TargetKey(doc);
    // The rows on show were built for the previous document, so they are filled again even though
    // the view does not change.
    if (IsShowingSelection())
        ShowView(tr("Selection"));
}

bool CPropertiesWnd::IsShowingSelection() const
{
    return m_wndObjectCombo->currentText() == tr("Selection");
}

// Sets up everything that differs between the views: combo box, custom bar, edit filter, bold
// marking and rows. Calling it for the view already shown refills that view.
void CPropertiesWnd::ShowView(const QString& name)
{
    const bool selection = name == tr("Selection");
    const int index = m_wndObjectCombo->findText(name);
    if (index >= 0 && index != m_wndObjectCombo->currentIndex())
        m_wndObjectCombo->setCurrentIndex(index);
    // The custom bar needs an open map with at least one selected object.
    m_customBar->setVisible(selection && m_pDoc && m_pDoc->GetWorld() && !m_pDoc->GetSelectedIds().empty());
    if (!selection)
    {
        // Without a filter, edits to the sample rows stay in the grid and never reach the
        // document.
        m_wndPropertyList->SetValueFilter({});
        m_wndPropertyList->Clear();
        FillPropertyList();
        return;
    }
    // Bold marks for changed values belong to the sample views; FillPropertyList turns them on
    // again.
    m_wndPropertyList->MarkModifiedProperties(false);
    // The lambda reads m_pDoc when an edit is made, so it follows a later change of document.
    m_wndPropertyList->SetValueFilter(
        [this](GridProperty* row, const QVariant& value) { return m_selection->Apply(m_pDoc, row, value); });
    m_selection->Fill(m_pDoc);
    // Recording the key and clearing the flags makes a follow that is already queued find nothing
    // left to do.
    m_shownTarget = SelectionGrid::TargetKey(m_pDoc);
    m_valuesChanged = m_layoutChanged = false;
    m_wndPropertyList->ExpandAll();
}

// Queued and not direct, because an announcement can come from inside an edit made in this grid:
// the filter changes the document while SetPropertyValue still holds the row's property, and an
// immediate refill could destroy it. With this pane as context, Qt drops the call if the pane is
// gone first.
void CPropertiesWnd::ScheduleFollow()
{
    if (m_followPending)
        return;
    m_followPending = true;
    QMetaObject::invokeMethod(this, [this] { FollowDocument(); }, Qt::QueuedConnection);
}

void CPropertiesWnd::FollowDocument()
{
    // Cleared before the early returns below, which would otherwise block all later scheduling;
    // changes announced during the refill can also queue a new call.
    m_followPending = false;
    if (!m_pDoc || !m_pDoc->GetWorld())
        return;
    const std::string target = SelectionGrid::TargetKey(m_pDoc);
    if (target != m_shownTarget)
    {
        m_shownTarget = target;
        // At start a sample view is shown but the flag is false, so the first selection still
        // switches the view.
        if (!IsShowingSelection() && m_userChoseOther)
            return;
        ShowView(tr("Selection"));
        return;
    }
    // While another view is shown the flag is left set; ShowView refills and clears it when
    // "Selection" comes back.
    if (IsShowingSelection() && m_valuesChanged)
    {
        m_valuesChanged = false;
        // For the "map" target the test stops before the exchange, so m_layoutChanged can stay set
        // until ShowView next clears it. For other targets the exchange reads and resets it in one
        // step, so one layout change costs one Fill.
        if (target == "map" || std::exchange(m_layoutChanged, false))
            m_selection->Fill(m_pDoc);
        else
            m_selection->Refresh(m_pDoc);
    }
}

// Appends to what the grid holds, so ShowView clears it first. Each group is completed before
// AddProperty, which builds the rows from the state the properties have then.
void CPropertiesWnd::FillPropertyList()
{
    UpdatePropertyListFont();
    CPropertyGrid& grid = *m_wndPropertyList;
    grid.EnableHeaderCtrl(false);
    grid.EnableDescriptionArea(true);
    grid.SetVSDotNetLook(true);
    grid.MarkModifiedProperties(true);

    auto appearance = GridProperty::Group(tr("Appearance"));
    appearance->AddSubItem(GridProperty::Make(Kind::Bool, tr("3D Look"), false,
                                              tr("Specifies the window's font will be non-bold and controls will have a 3D border")));
    // The raw pointer stays good after the group is moved into the grid: the move hands over
    // ownership and leaves the property where it is.
    GridProperty* border = appearance->AddSubItem(GridProperty::Make(
        Kind::Text, tr("Border"), tr("Dialog Frame"), tr("One of: None, Thin, Resizable, or Dialog Frame")));
    for (const QString& option : {tr("None"), tr("Thin"), tr("Resizable"), tr("Dialog Frame")})
        border->AddOption(option);
    // With options and no free editing, the row offers a plain drop-down list.
    border->AllowEdit(false);
    appearance->AddSubItem(GridProperty::Make(Kind::Text, tr("Caption"), tr("About"),
                                              tr("Specifies the text that will be displayed in the window's title bar")));
    grid.AddProperty(std::move(appearance));

    auto size = GridProperty::Group(tr("Window Size"), true);
    GridProperty* height = size->AddSubItem(GridProperty::Make(Kind::Integer, tr("Height"), 250, tr("Specifies the window's height")));
    height->EnableSpinControl(true, 0, 1000);
    GridProperty* width = size->AddSubItem(GridProperty::Make(Kind::Integer, tr("Width"), 150, tr("Specifies the window's width")));
    width->EnableSpinControl(true, 0, 0);
    grid.AddProperty(std::move(size));

    auto font = GridProperty::Group(tr("Font"));
    QFont arial = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    arial.setFamily(QStringLiteral("Arial"));
    font->AddSubItem(GridProperty::Make(Kind::Font, tr("Font"), arial, tr("Specifies the default font for the window")));
    font->AddSubItem(GridProperty::Make(Kind::Bool, tr("Use System Font"), true,
                                        tr("Specifies that the window uses MS Shell Dlg font")));
    grid.AddProperty(std::move(font));

    auto misc = GridProperty::Group(tr("Misc"));
    // A disabled row gets no editor, and SetPropertyValue refuses to change it.
    misc->AddSubItem(GridProperty::Make(Kind::Text, tr("(Name)"), tr("Application")))->Enable(false);
    GridProperty* colour = misc->AddSubItem(
        GridProperty::Make(Kind::Colour, tr("Window Color"), QColor(210, 192, 254), tr("Specifies the default window color")));
    // This is the colour behind the "Default" entry of the row's colour menu.
    colour->SetDefaultColour(QApplication::palette().color(QPalette::Button));
    GridProperty* icon = misc->AddSubItem(GridProperty::Make(Kind::File, tr("Icon"), QString(), tr("Specifies the window icon")));
    icon->SetFileFilter(QStringLiteral("Icon Files(*.ico)|*.ico|All Files(*.*)|*.*||"), QStringLiteral("ico"));
    misc->AddSubItem(GridProperty::Make(Kind::Folder, tr("Folder"), QStringLiteral("c:\\")));
    grid.AddProperty(std::move(misc));

    auto hierarchy = GridProperty::Group(tr("Hierarchy"));
    GridProperty* first = hierarchy->AddSubItem(GridProperty::Group(tr("First sub-level")));
    GridProperty* second = first->AddSubItem(GridProperty::Group(tr("Second sub-level")));
    for (int i = 1; i <= 3; ++i)
        second->AddSubItem(GridProperty::Make(Kind::Text, tr("Item %1").arg(i), tr("Value %1").arg(i),
                                              tr("This is a description")));
    // Must come before AddProperty, whose rebuild takes the expansion of the rows from the
    // properties.
    hierarchy->Expand(false);
    grid.AddProperty(std::move(hierarchy));
}

void CPropertiesWnd::UpdatePropertyListFont()
{
    // The regular interface font at the size and style of the menu font.
    QFont font = QApplication::font();
    const QFont menu = QApplication::font("QMenu");
    // Qt gives -1 as the point size of a font sized in pixels; the interface font's own size then
    // stays.
    font.setPointSizeF(menu.pointSizeF() > 0 ? menu.pointSizeF() : font.pointSizeF());
    font.setWeight(menu.weight());
    font.setItalic(menu.italic());
    m_fntPropertyList = font;
    // The grid's setFont also rebuilds the rows, which carry fonts of their own.
    m_wndPropertyList->setFont(m_fntPropertyList);
}

void CPropertiesWnd::OnExpandAll()
{
    m_wndPropertyList->ExpandAll();
}

void CPropertiesWnd::OnSortProperties()
{
    m_wndPropertyList->SetAlphabeticMode(!m_wndPropertyList->IsAlphabeticMode());
}

void CPropertiesWnd::OnUpdateSortProperties(CCmdUI* cmdUI)
{
    cmdUI->SetCheck(m_wndPropertyList->IsAlphabeticMode());
}

bool CPropertiesWnd::event(QEvent* event)
{
    // The system's fonts changed: follow the menu font.
    if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::ThemeChange)
        UpdatePropertyListFont();
    // The base class gets the event in either case, as the font update only adds to its handling.
    return QDockWidget::event(event);
}
