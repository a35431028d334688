/*
 * Shows the document's layers as rows and turns edits of those rows into calls on the document.
 * Checkboxes, name edits, drags and buttons change no layer themselves: they call the document,
 * and its events lead back to Refill, which writes the rows. Refill compares the layers with the
 * copy it last showed and returns when they are equal; RefillAll clears that copy to force a
 * rewrite. While rows are being written m_filling is set, so the tree's own signals are not taken
 * for edits.
 */
#include "panes/LayersPane.h"

#include <QColorDialog>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/MapDocObserver.h"
#include "app/MapEditorDoc.h"
#include "app/QtStrings.h"

namespace
{

// The layer's id is kept in the Name column of its row. Rows change places, so handlers find a
// layer by this id and not by its row number.
constexpr int LayerIdRole = Qt::UserRole;

// New layers take the next of these colours.
constexpr unsigned Palette[] = {0x4f8fd6, 0xd6834f, 0x5fb35f, 0xc95fc9, 0xd6c24f, 0x4fc9c2, 0xd65f6f, 0x8f8f4f};

QIcon Swatch(unsigned rgb)
{
    QPixmap pixmap(14, 14);
    // fromRgb ignores the alpha bits, so a plain 0xRRGGBB value gives an opaque fill.
    pixmap.fill(QColor::fromRgb(rgb));
    QPainter painter(&pixmap);
    painter.setPen(QColor(40, 40, 40));
    // A one-pixel outline reaches one pixel beyond the given size: 13 by 13 covers pixels 0 to 13,
    // the edge of the 14-pixel picture.
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

} // namespace

// The tree, which hands a dragged row's new place to the pane instead of
// moving the row itself: the rows follow the document.
class LayerTree final : public QTreeWidget
{
public:
    std::function<void(unsigned layer, int row)> dropped;

protected:
    void dropEvent(QDropEvent* event) override
    {
        QTreeWidgetItem* dragged = currentItem();
        const QTreeWidgetItem* target = itemAt(event->position().toPoint());
        // A drag that ends as a move makes the view remove the dragged row itself. Reporting the
        // ignore action prevents that, while accepting the event ends its handling here.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (!dragged || !dropped)
            return;
        int row = target ? indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(target)) : topLevelItemCount() - 1;
        if (target && dropIndicatorPosition() == QAbstractItemView::BelowItem)
            ++row;
        // Counts the place as it will be once the dragged row is gone. Row 1 dropped below row 3
        // gives 4, then 3; row 3 dropped above row 1 stays at 1.
        if (row > indexOfTopLevelItem(dragged))
            --row; // the dragged row leaves its place first
        dropped(dragged->data(CLayersPane::Name, LayerIdRole).toUInt(), row);
    }
};

// Passes document events on to Refill. Values change often, and Refill's comparison keeps these
// calls cheap.
class CLayersPane::DocEvents final : public MapDocObserver
{
public:
    explicit DocEvents(CLayersPane& pane) : m_pane(pane) {}
    void OnLayersChanged() override { m_pane.Refill(); }
    // Objects came or went: the counts.
    void OnMapValuesChanged() override { m_pane.Refill(); }
    void OnMapOpened() override { m_pane.Refill(); }

private:
    CLayersPane& m_pane;
};

CLayersPane::CLayersPane(CMapEditorDoc& doc, QWidget* parent)
    : QDockWidget(tr("Layers"), parent), m_doc(doc), m_tree(new LayerTree), m_toolBar(new QToolBar),
      m_objectsBar(new QToolBar),
      m_events(std::make_unique<DocEvents>(*this))
{
    setObjectName(QStringLiteral("pane-layers"));
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar->setObjectName(QStringLiteral("layers-toolbar"));
    m_toolBar->setIconSize(QSize(16, 16));
    // Two rows, so that both fit a narrow pane in any language: the
    // layers themselves, then what a layer does with objects.
    layout->addWidget(m_toolBar);
    m_objectsBar->setObjectName(QStringLiteral("layers-objects-toolbar"));
    layout->addWidget(m_objectsBar);
    layout->addWidget(m_tree);
    setWidget(body);

    m_tree->setObjectName(QStringLiteral("layers-tree"));
    m_tree->setColumnCount(4);
    m_tree->setHeaderLabels({tr("Layer"), tr("Shown"), tr("Locked"), tr("Objects")});
    m_tree->setRootIsDecorated(false);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->header()->setSectionResizeMode(Name, QHeaderView::Stretch);
    for (int column : {Shown, Locked, Objects})
        m_tree->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    m_tree->dropped = [this](unsigned layer, int row) { OnDropped(layer, row); };
    connect(m_tree, &QTreeWidget::itemChanged, this, &CLayersPane::OnItemChanged);
    // Choosing a row makes its layer the active one. Refill sets the current row too, and the item
    // is null when the last row goes; neither counts as a choice.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!m_filling && item)
            m_doc.SetActiveLayer(item->data(Name, LayerIdRole).toUInt());
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, &CLayersPane::ShowContextMenu);

    // SP_CustomBase stands for "no icon" here and also picks the bar: actions with it go to the
    // objects bar, the others to the upper one.
    const auto add = [this](const QString& text, QStyle::StandardPixmap icon, const QString& name, auto act) {
        QToolBar* bar = icon == QStyle::SP_CustomBase ? m_objectsBar : m_toolBar;
        QAction* action = bar->addAction(icon == QStyle::SP_CustomBase ? QIcon() : style()->standardIcon(icon), text);
        action->setObjectName(name);
        action->setToolTip(text);
        connect(action, &QAction::triggered, this, act);
        return action;
    };
    add(tr("New Layer"), QStyle::SP_FileDialogNewFolder, QStringLiteral("layer-new"), [this] {
        const auto layers = m_doc.GetLayers();
        // Number and colour both follow the present count. With 3 layers the next is "Layer 3"
        // with the colour at index 3; with 8 the index wraps to 0.
        m_doc.AddLayer(ToStdString(tr("Layer %1").arg(layers.size())), Palette[layers.size() % std::size(Palette)]);
    });
    add(tr("Delete Layer"), QStyle::SP_TrashIcon, QStringLiteral("layer-delete"), [this] { m_doc.DeleteLayer(ChosenLayer()); });
    add(tr("Move Up"), QStyle::SP_ArrowUp, QStringLiteral("layer-up"), [this] { Move(-1); });
    add(tr("Move Down"), QStyle::SP_ArrowDown, QStringLiteral("layer-down"), [this] { Move(+1); });
    // Without icons: the buttons show short names, the menu the full ones.
    add(tr("Move Selection to Layer"), QStyle::SP_CustomBase, QStringLiteral("layer-move-selection"),
        [this] { m_doc.MoveSelectionToLayer(ChosenLayer()); })
        ->setIconText(tr("Move Selection Here"));
    add(tr("Select All in Layer"), QStyle::SP_CustomBase, QStringLiteral("layer-select-all"),
        [this] { m_doc.SelectAllInLayer(ChosenLayer()); })
        ->setIconText(tr("Select"));
    add(tr("Isolate"), QStyle::SP_CustomBase, QStringLiteral("layer-isolate"), [this] { m_doc.IsolateLayer(ChosenLayer()); });
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_objectsBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // Registered last, when the tree and its columns are ready for a Refill.
    m_doc.AddObserver(m_events.get());
    Refill();
}

CLayersPane::~CLayersPane()
{
    // Done in the body, while m_events is still alive; the members are destroyed after it.
    m_doc.RemoveObserver(m_events.get());
}

QTreeWidget* CLayersPane::Tree() const
{
    return m_tree;
}

// Gives 0 when no row is current, which is also the id of the layer that cannot be dragged or
// moved.
unsigned CLayersPane::ChosenLayer() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    return item ? item->data(Name, LayerIdRole).toUInt() : 0;
}

void CLayersPane::Refill()
{
    // Told of every change of values (a drag's frames too): the rows are
    // rebuilt only when what they show changed.
    const unsigned active = m_doc.GetActiveLayer();
    std::vector<vel::edit::LayerInfo> layers = m_doc.GetLayers();
    // The row count is compared as well, so that an equal list does not hide a tree with too few
    // or too many rows.
    if (layers == m_shownLayers && active == m_shownActive && m_tree->topLevelItemCount() == static_cast<int>(layers.size()))
        return;
    m_shownLayers = layers;
    m_shownActive = active;
    // The setters below emit itemChanged and setCurrentItem emits currentItemChanged; without the
    // flag they would send the values back to the document as edits.
    m_filling = true;
    // Rows are kept while their count stands, so an open name editor stays.
    while (m_tree->topLevelItemCount() > static_cast<int>(layers.size()))
        delete m_tree->takeTopLevelItem(m_tree->topLevelItemCount() - 1);
    for (std::size_t i = 0; i < layers.size(); ++i)
    {
        const vel::edit::LayerInfo& layer = layers[i];
        QTreeWidgetItem* item = m_tree->topLevelItem(static_cast<int>(i));
        // Past the last row topLevelItem gives null, and an item built with the tree as its parent
        // adds itself at the end.
        if (!item)
            item = new QTreeWidgetItem(m_tree);
        // Layer 0 gets no drag flag, though other rows may be dropped on it.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable |
                       (layer.id ? Qt::ItemIsDragEnabled : Qt::NoItemFlags) | Qt::ItemIsDropEnabled);
        item->setData(Name, LayerIdRole, layer.id);
        item->setText(Name, ToCString(layer.name));
        item->setIcon(Name, Swatch(layer.colour));
        QFont font = item->font(Name);
        font.setBold(layer.id == active);
        item->setFont(Name, font);
        item->setCheckState(Shown, layer.hidden ? Qt::Unchecked : Qt::Checked);
        item->setCheckState(Locked, layer.locked ? Qt::Checked : Qt::Unchecked);
        item->setText(Objects, QString::number(layer.objects));
        item->setTextAlignment(Objects, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(Name, layer.id == active ? tr("The active layer: new objects go here") : QString());
        if (layer.id == active)
            m_tree->setCurrentItem(item);
    }
    m_filling = false;
}

// For when a row shows something the document did not take: the layers are unchanged, so a plain
// Refill would return early and leave the wrong text standing.
void CLayersPane::RefillAll()
{
    m_shownLayers.clear();
    Refill();
}

void CLayersPane::OnItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_filling)
        return;
    // The layer is read fresh from the document, one field is changed and the whole is handed
    // back, so its other values are kept. A row whose id is no longer known is ignored.
    vel::edit::LayerInfo layer;
    if (!m_doc.FindLayer(item->data(Name, LayerIdRole).toUInt(), layer))
        return;
    // Taken before the change, so a rename's description carries the old name.
    const QString name = ToCString(layer.name);
    switch (column)
    {
    case Name:
    {
        const std::string typed = ToStdString(item->text(Name).trimmed());
        // Spaces around the name are cut before comparing. Typing " Props " over "Props" is no
        // change, and the refill removes the spaces from the row.
        if (typed.empty() || typed == layer.name)
        {
            RefillAll(); // an empty name is not taken: the old one back
            return;
        }
        layer.name = typed;
        m_doc.ChangeLayer(layer, ToStdString(tr("Rename Layer %1").arg(name)));
        return;
    }
    case Shown:
        // The box says shown and the layer stores hidden, so the value is turned round.
        layer.hidden = item->checkState(Shown) != Qt::Checked;
        m_doc.ChangeLayer(layer, ToStdString((layer.hidden ? tr("Hide Layer %1") : tr("Show Layer %1")).arg(name)));
        return;
    case Locked:
        layer.locked = item->checkState(Locked) == Qt::Checked;
        m_doc.ChangeLayer(layer, ToStdString((layer.locked ? tr("Lock Layer %1") : tr("Unlock Layer %1")).arg(name)));
        return;
    default: return;
    }
}

void CLayersPane::OnDropped(unsigned layer, int row)
{
    if (layer != 0)
        m_doc.MoveLayer(layer, static_cast<unsigned>(std::max(row, 1)));
    // Runs for layer 0 as well, so the rows match the document whether or not anything moved.
    RefillAll();
}

void CLayersPane::Move(int by)
{
    const unsigned layer = ChosenLayer();
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || layer == 0)
        return;
    const int row = m_tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) + by;
    // Row 0 and places past the end are refused. Of 5 rows, row 1 does not go up and row 4 does
    // not go down.
    if (row >= 1 && row < m_tree->topLevelItemCount())
        m_doc.MoveLayer(layer, static_cast<unsigned>(row));
}

void CLayersPane::ChooseColour(unsigned id)
{
    vel::edit::LayerInfo layer;
    if (!m_doc.FindLayer(id, layer))
        return;
    const QColor colour = QColorDialog::getColor(QColor::fromRgb(layer.colour), this, tr("Layer Colour"));
    // Cancelling the dialog returns an invalid colour, and the layer stays as it was.
    if (!colour.isValid())
        return;
    // rgb() sets the top byte to the alpha value, which layers do not store: 0xff4f8fd6 becomes
    // 0x4f8fd6.
    layer.colour = colour.rgb() & 0xFFFFFF;
    m_doc.ChangeLayer(layer, ToStdString(tr("Colour Layer %1").arg(ToCString(layer.name))));
}

void CLayersPane::ShowContextMenu(const QPoint& at)
{
    QTreeWidgetItem* item = m_tree->itemAt(at);
    if (!item)
        return;
    // The row is made current first because the toolbar actions in the menu act on ChosenLayer,
    // not on the row under the mouse.
    m_tree->setCurrentItem(item);
    const unsigned layer = item->data(Name, LayerIdRole).toUInt();
    QMenu menu(this);
    menu.addAction(tr("Rename"), this, [this, item] { m_tree->editItem(item, Name); });
    menu.addAction(tr("Colour..."), this, [this, layer] { ChooseColour(layer); });
    menu.addSeparator();
    for (QToolBar* bar : {m_toolBar, m_objectsBar})
    {
        for (QAction* action : bar->actions())
        {
            // The bars' own actions are reused, so buttons and menu entries do the same thing. New
            // Layer is left out because it does not concern the clicked row.
            if (action->objectName() != QLatin1String("layer-new"))
                menu.addAction(action);
        }
        menu.addSeparator();
    }
    // The point comes in the viewport's coordinates, as a scroll area reports it, so the viewport
    // does the mapping.
    menu.exec(m_tree->viewport()->mapToGlobal(at));
}
