/*
 * Shows a tree of owned GridProperty objects as two-column rows and lets the user edit the values
 * in place. The properties are the model: tree items hold only a raw pointer to theirs and are
 * thrown away and rebuilt when the rows, their order or the font change. An edit goes from the
 * delegate's editor to SetPropertyValue, which asks the optional filter, stores the value and
 * repaints the row. Since items point at properties, the items must go before the properties do.
 */
#include "frame/PropertyGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <climits>
#include <functional>

#include "app/MessageService.h"

namespace
{

// Item data role for the GridProperty pointer, stored as void*. Insert writes it to both columns:
// the delegate reads it from the column being edited, PropertyOf from column 0.
constexpr int PropertyRole = Qt::UserRole + 1;

QIcon Swatch(const QColor& colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // A one-pixel outline covers one pixel more than the given size, so 13 frames the 14-pixel
    // square exactly.
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

// A value shown as text with a "..." button that asks for a new one.
class ButtonEditor : public QWidget
{
public:
    ButtonEditor(QWidget* parent, bool typing) : QWidget(parent), m_line(new QLineEdit(this)), m_button(new QToolButton(this))
    {
        // Where typing is off, the text is only a rendering of m_value and could not be read back
        // into one.
        m_line->setReadOnly(!typing);
        m_line->setFrame(false);
        m_button->setText(QStringLiteral("..."));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_line, 1);
        layout->addWidget(m_button);
        setFocusProxy(m_line);
        // Without a filled background the cell's own text would show through behind the editor.
        setAutoFillBackground(true);
    }
    QLineEdit* m_line;
    QToolButton* m_button;
    // The value behind the text, used for fonts and colours; for files and folders the text itself
    // is the value.
    QVariant m_value;
};

// Picks an editor by property kind and moves values between it and the property. Results go to the
// grid and not to the item model, so the grid can refuse them.
class GridDelegate : public QStyledItemDelegate
{
    Q_DECLARE_TR_FUNCTIONS(GridDelegate)
public:
    explicit GridDelegate(CPropertyGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        GridProperty* p = Property(index);
        // Item flags hold for a whole row, so the column test is what keeps the name in column 0
        // from being edited.
        if (!p || p->IsGroup() || !p->IsEnabled() || index.column() != 1)
            return nullptr;
        switch (p->GetKind())
        {
        case GridProperty::Kind::Bool:
        {
            auto* box = new QComboBox(parent);
            // Fixed, untranslated texts: setModelData compares the choice with "True".
            box->addItems({QStringLiteral("True"), QStringLiteral("False")});
            return box;
        }
        case GridProperty::Kind::Text:
        {
            if (p->Options().isEmpty())
                return new QLineEdit(parent);
            auto* box = new QComboBox(parent);
            box->addItems(p->Options());
            // If free editing is allowed, the options are suggestions and other text can be typed
            // too.
            box->setEditable(p->AllowsEdit());
            return box;
        }
        case GridProperty::Kind::Integer:
        {
            auto* spin = new QSpinBox(parent);
            if (p->HasSpin())
                spin->setRange(p->Minimum(), p->Maximum());
            else
            {
                // A QSpinBox starts with the range 0 to 99, which would turn a value of 250 into
                // 99, so the full int range is set.
                spin->setRange(INT_MIN, INT_MAX);
                spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
            }
            return spin;
        }
        // The remaining kinds are edited through a dialog or menu behind a button.
        default: return MakeButtonEditor(parent, p);
        }
    }

    // The editor's class decides how it is loaded. ButtonEditor has no Q_OBJECT macro, so it is
    // found with dynamic_cast where the Qt classes use qobject_cast. A plain line edit gets the
    // raw value, while combo boxes and button editors get the formatted text.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        GridProperty* p = Property(index);
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentText(p->FormattedValue());
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(p->Value().toString());
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(p->Value().toInt());
        else if (auto* button = dynamic_cast<ButtonEditor*>(editor))
        {
            button->m_value = p->Value();
            button->m_line->setText(p->FormattedValue());
        }
    }

    // Reads the value back by editor class, mirroring setEditorData. For a button editor, files
    // and folders take the line's text, which may have been typed; fonts and colours take m_value.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        GridProperty* p = Property(index);
        QVariant value;
        if (auto* box = qobject_cast<QComboBox*>(editor))
            value = p->GetKind() == GridProperty::Kind::Bool ? QVariant(box->currentText() == QStringLiteral("True"))
                                                              : QVariant(box->currentText());
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            value = line->text();
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            value = spin->value();
        else if (auto* button = dynamic_cast<ButtonEditor*>(editor))
            value = p->GetKind() == GridProperty::Kind::File || p->GetKind() == GridProperty::Kind::Folder
                        ? QVariant(button->m_line->text())
                        : button->m_value;
        // The result can be ignored here: the grid repaints the row either way, so a refused edit
        // shows the old value again.
        m_grid->SetPropertyValue(p, value);
    }

private:
    GridProperty* Property(const QModelIndex& index) const
    {
        return static_cast<GridProperty*>(index.data(PropertyRole).value<void*>());
    }

    QWidget* MakeButtonEditor(QWidget* parent, GridProperty* p) const
    {
        const bool typing = p->GetKind() == GridProperty::Kind::File || p->GetKind() == GridProperty::Kind::Folder;
        auto* editor = new ButtonEditor(parent, typing);
        // Stores both value and text before emitting commitData, because the view answers that
        // signal by calling setModelData, which reads one or the other. The const_cast is needed
        // since createEditor is const and the signal is not.
        auto commit = [this, editor](const QVariant& value, const QString& text) {
            editor->m_value = value;
            editor->m_line->setText(text);
            emit const_cast<GridDelegate*>(this)->commitData(editor);
        };
        switch (p->GetKind())
        {
        case GridProperty::Kind::Font:
            // With the editor as context object, the connection ends when the editor is destroyed.
            // A cancelled dialog leaves ok false and commits nothing.
            connect(editor->m_button, &QToolButton::clicked, editor, [editor, commit] {
                bool ok = false;
                const QFont font = Messages().ChooseFont(editor->m_value.value<QFont>(), &ok);
                if (ok)
                    commit(font, QStringLiteral("%1, %2pt").arg(font.family()).arg(font.pointSize()));
            });
            break;
        case GridProperty::Kind::Colour:
        {
            // A palette of common colours, "Default" and "Other...".
            auto* menu = new QMenu(editor->m_button);
            // Red, for example, becomes "RGB(255, 0, 0)".
            auto text = [](const QColor& c) {
                return QStringLiteral("RGB(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
            };
            QAction* byDefault = menu->addAction(Swatch(p->DefaultColour()), tr("Default"));
            // The default colour is read when the entry is chosen, so p must outlive the editor.
            connect(byDefault, &QAction::triggered, editor, [p, commit, text] { commit(p->DefaultColour(), text(p->DefaultColour())); });
            menu->addSeparator();
            for (Qt::GlobalColor g : {Qt::black, Qt::white, Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan,
                                      Qt::magenta, Qt::gray, Qt::darkRed, Qt::darkGreen, Qt::darkBlue})
            {
                const QColor c(g);
                connect(menu->addAction(Swatch(c), text(c)), &QAction::triggered, editor, [c, commit, text] { commit(c, text(c)); });
            }
            menu->addSeparator();
            QAction* other = menu->addAction(tr("Other..."));
            connect(other, &QAction::triggered, editor, [editor, commit, text] {
                bool ok = false;
                const QColor c = Messages().ChooseColour(editor->m_value.value<QColor>(), &ok);
                if (ok)
                    commit(c, text(c));
            });
            editor->m_button->setMenu(menu);
            // The button only opens the menu; the entries do the committing.
            editor->m_button->setPopupMode(QToolButton::InstantPopup);
            break;
        }
        case GridProperty::Kind::File:
            connect(editor->m_button, &QToolButton::clicked, editor, [p, editor, commit] {
                // "Icon Files(*.ico)|*.ico|All Files(*.*)|*.*||" becomes Qt's ";;" form.
                QStringList filters;
                // Skipping empty parts drops the closing "||". The example gives four parts, read
                // as name and pattern pairs, and ends as "Icon Files (*.ico);;All Files (*.*)".
                // The name is cut at its first bracket, since the pattern is added again after it,
                // and semicolons between patterns become spaces.
                const QStringList parts = p->FileFilter().split(QLatin1Char('|'), Qt::SkipEmptyParts);
                // Testing i + 1 leaves out a last name that has no pattern.
                for (int i = 0; i + 1 < parts.size(); i += 2)
                    filters << parts[i].section(QLatin1Char('('), 0, 0) + QStringLiteral(" (") +
                                   QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
                const QString file = Messages().OpenFileName(p->Name(), filters.join(QStringLiteral(";;")), QString());
                // An empty name means the dialog was cancelled, so the old path stays.
                if (!file.isEmpty())
                    commit(file, file);
            });
            break;
        case GridProperty::Kind::Folder:
            connect(editor->m_button, &QToolButton::clicked, editor, [p, commit] {
                const QString folder = Messages().FolderName(p->Name(), QString());
                if (!folder.isEmpty())
                    commit(folder, folder);
            });
            break;
        default: break;
        }
        return editor;
    }

    CPropertyGrid* m_grid;
};

} // namespace

CPropertyGrid::CPropertyGrid(QWidget* parent) : QWidget(parent), m_tree(new QTreeWidget(this)), m_description(new QLabel(this))
{
    m_tree->setColumnCount(2);
    m_tree->setHeaderHidden(true);
    m_tree->setAlternatingRowColors(false);
    m_tree->setRootIsDecorated(true);
    // A view does not own its delegate; the grid is its parent and deletes it.
    m_tree->setItemDelegate(new GridDelegate(this));
    // All triggers include a change of the current row, so a click or an arrow key opens the
    // editor at once.
    m_tree->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Names are read whole (in any language); values take the rest.
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_description->setMinimumHeight(48);
    m_description->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_description);
    // With no current item PropertyOf gives null, and ShowDescription then empties the label.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { ShowDescription(PropertyOf(item)); });
    setFocusProxy(m_tree);
}

CPropertyGrid::~CPropertyGrid() = default;

// Rebuilds all rows on each call, so many properties are cheaper to add through AddProperties. The
// returned pointer stays valid until Clear: growth of the vector moves the owning pointers, not
// the properties.
GridProperty* CPropertyGrid::AddProperty(std::unique_ptr<GridProperty> property)
{
    m_properties.push_back(std::move(property));
    Rebuild();
    return m_properties.back().get();
}

void CPropertyGrid::AddProperties(std::vector<std::unique_ptr<GridProperty>> properties)
{
    for (auto& p : properties)
        m_properties.push_back(std::move(p));
    Rebuild();
}

void CPropertyGrid::EnableHeaderCtrl(bool enable, const QString& name, const QString& value)
{
    m_tree->setHeaderLabels({name, value});
    m_tree->setHeaderHidden(!enable);
}

void CPropertyGrid::EnableDescriptionArea(bool enable)
{
    m_description->setVisible(enable);
}

void CPropertyGrid::SetVSDotNetLook(bool on)
{
    // Grid lines between the rows, like the look of that name.
    m_tree->setStyleSheet(on ? QStringLiteral("QTreeView::item { border-bottom: 1px solid palette(midlight); }")
                             : QString());
}

void CPropertyGrid::MarkModifiedProperties(bool mark)
{
    // Rebuilding costs a pass over all properties, so an unchanged setting does nothing.
    if (mark == m_markModified)
        return;
    m_markModified = mark;
    Rebuild();
}

void CPropertyGrid::SetAlphabeticMode(bool alphabetic)
{
    if (alphabetic == m_alphabetic)
        return;
    m_alphabetic = alphabetic;
    Rebuild();
}

// Writes the state to the properties first, including groups that have no row in alphabetic mode,
// so that it survives later rebuilds.
void CPropertyGrid::ExpandAll(bool expand)
{
    // A std::function, because the lambda has to call itself.
    std::function<void(GridProperty*)> walk = [&](GridProperty* p) {
        p->Expand(expand);
        for (const auto& c : p->SubItems())
            walk(c.get());
    };
    for (const auto& p : m_properties)
        walk(p.get());
    // The items as they are: only their expansion changes.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (const GridProperty* p = PropertyOf(*it); p && (*it)->childCount() > 0)
            (*it)->setExpanded(p->IsExpanded());
}

// Hides QWidget::setFont, which is not virtual: a call through a QWidget pointer would skip the
// rebuild. The rebuild is needed because Paint gives each item a font of its own, derived from the
// grid's.
void CPropertyGrid::setFont(const QFont& font)
{
    QWidget::setFont(font);
    Rebuild();
}

QTreeWidgetItem* CPropertyGrid::Insert(GridProperty* property, QTreeWidgetItem* parent)
{
    // Made apart from the tree (Rebuild adds them all at once): an item
    // outside a tree tells no model of each text and font set.
    auto* item = new QTreeWidgetItem;
    // The item needs its parent before Paint runs, since Paint also updates the text of a
    // value-list parent.
    if (parent)
        parent->addChild(item);
    item->setData(0, PropertyRole, QVariant::fromValue(static_cast<void*>(property)));
    item->setData(1, PropertyRole, QVariant::fromValue(static_cast<void*>(property)));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only enabled rows that are not groups can be edited, the same rule createEditor applies.
    if (!property->IsGroup() && property->IsEnabled())
        flags |= Qt::ItemIsEditable;
    if (!property->IsEnabled())
        flags &= ~Qt::ItemIsEnabled;
    item->setFlags(flags);
    Paint(item, property);
    return item;
}

// Does nothing if the property has no row, as with plain groups in alphabetic mode.
void CPropertyGrid::RefreshItem(const GridProperty* property)
{
    if (QTreeWidgetItem* item = ItemOf(property))
        Paint(item, property);
}

// Sets a row's whole look from its property, for new rows and refreshed ones alike, so each
// attribute must also be reset here when it no longer applies. A row in a value-list group updates
// its parent's text as well, but only if the parent item really stands for that group.
void CPropertyGrid::Paint(QTreeWidgetItem* item, const GridProperty* property)
{
    item->setText(0, property->Name());
    item->setText(1, property->FormattedValue());
    // An empty icon clears the swatch on rows of other kinds.
    item->setIcon(1, property->GetKind() == GridProperty::Kind::Colour ? Swatch(property->Value().value<QColor>()) : QIcon());
    QFont font = this->font();
    // Categories stand out; changed values are marked in bold.
    font.setBold((property->IsGroup() && !property->Parent()) || (m_markModified && property->IsModified()));
    item->setFont(0, font);
    item->setFont(1, font);
    // Inherited values are drawn in the disabled text colour, although the row can still be edited
    // if its property is enabled.
    const QPalette::ColorGroup group = property->IsInherited() ? QPalette::Disabled : QPalette::Active;
    item->setForeground(1, palette().color(group, QPalette::Text));
    if (property->IsGroup() && !property->Parent())
    {
        item->setBackground(0, palette().color(QPalette::Button));
        item->setBackground(1, palette().color(QPalette::Button));
    }
    // A value-list group shows its rows' values together.
    if (property->Parent() && property->Parent()->IsValueList())
        if (QTreeWidgetItem* parent = item->parent(); parent && PropertyOf(parent) == property->Parent())
            parent->setText(1, property->Parent()->FormattedValue());
}

// Makes all items anew from the properties, either as the category tree or as one list sorted by
// name, then restores expansion and the current row.
void CPropertyGrid::Rebuild()
{
    // Taken before clear(), which deletes the items; the property lives on and identifies the row
    // afterwards.
    const GridProperty* current = PropertyOf(m_tree->currentItem());
    m_tree->clear();
    QList<QTreeWidgetItem*> top;
    if (m_alphabetic)
    {
        // Every property by name; value-list groups stay whole.
        std::vector<GridProperty*> all;
        // Plain groups vanish from the list and only their contents are collected, at any depth.
        std::function<void(GridProperty*)> collect = [&](GridProperty* p) {
            if (!p->IsGroup() || p->IsValueList())
            {
                all.push_back(p);
                return;
            }
            for (const auto& c : p->SubItems())
                collect(c.get());
        };
        for (const auto& p : m_properties)
            collect(p.get());
        // The stable sort keeps properties whose names differ only in case, or not at all, in the
        // order they were added.
        std::stable_sort(all.begin(), all.end(), [](const GridProperty* a, const GridProperty* b) {
            return a->Name().compare(b->Name(), Qt::CaseInsensitive) < 0;
        });
        for (GridProperty* p : all)
        {
            QTreeWidgetItem* item = Insert(p, nullptr);
            // Gives a value-list group its rows; only direct sub-items are added in this mode.
            for (const auto& c : p->SubItems())
                Insert(c.get(), item);
            top.push_back(item);
        }
    }
    else
    {
        // Each parent is inserted before its children, so that they can be attached to it.
        std::function<QTreeWidgetItem*(GridProperty*, QTreeWidgetItem*)> add = [&](GridProperty* p, QTreeWidgetItem* parent) {
            QTreeWidgetItem* item = Insert(p, parent);
            for (const auto& c : p->SubItems())
                add(c.get(), item);
            return item;
        };
        for (const auto& p : m_properties)
            top.push_back(add(p.get(), nullptr));
    }
    // The tree takes ownership of the items here.
    m_tree->addTopLevelItems(top);
    // What only an item in the tree keeps: expansion and spanning.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
    {
        const GridProperty* p = PropertyOf(*it);
        if ((*it)->childCount() > 0)
            (*it)->setExpanded(p->IsExpanded());
        // A plain category's name runs across both columns; a value-list group keeps column 1 for
        // its combined values.
        if (!m_alphabetic && p->IsGroup() && !p->Parent())
            (*it)->setFirstColumnSpanned(!p->IsValueList());
    }
    // ItemOf gives null if nothing was current or the property has no row in the new mode; no row
    // is then made current.
    if (QTreeWidgetItem* item = ItemOf(current))
        m_tree->setCurrentItem(item);
}

// The tests run in order and stop at the first refusal: a disabled row never reaches the filter,
// and the property stores nothing the filter has turned down. The filter must not destroy the
// property, for example by calling Clear, because it is used again afterwards.
bool CPropertyGrid::SetPropertyValue(GridProperty* property, const QVariant& value)
{
    if (!property->IsEnabled() || (m_filter && !m_filter(property, value)) || !property->SetValue(value))
    {
        // Puts the property's present value back in the row after a refusal.
        RefreshItem(property);
        return false;
    }
    RefreshItem(property);
    return true;
}

void CPropertyGrid::Clear()
{
    // Items go first, as they point at the properties. Pointers from AddProperty or FindProperty
    // are invalid after this, while the filter and display settings stay.
    m_tree->clear();
    m_properties.clear();
    m_description->clear();
}

// Searches depth first and returns the first exact match, groups included. If a group "Font" holds
// a row "Font", the group is returned, because a property is tested before its sub-items.
GridProperty* CPropertyGrid::FindProperty(const QString& name) const
{
    std::function<GridProperty*(GridProperty*)> find = [&](GridProperty* p) -> GridProperty* {
        if (p->Name() == name)
            return p;
        for (const auto& c : p->SubItems())
            if (GridProperty* hit = find(c.get()))
                return hit;
        return nullptr;
    };
    for (const auto& p : m_properties)
        if (GridProperty* hit = find(p.get()))
            return hit;
    return nullptr;
}

// Scans the whole tree, so the cost grows with the number of rows. Null is returned for a property
// that has no row at present.
QTreeWidgetItem* CPropertyGrid::ItemOf(const GridProperty* property) const
{
    if (!property)
        return nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (PropertyOf(*it) == property)
            return *it;
    return nullptr;
}

GridProperty* CPropertyGrid::PropertyOf(const QTreeWidgetItem* item) const
{
    return item ? static_cast<GridProperty*>(item->data(0, PropertyRole).value<void*>()) : nullptr;
}

void CPropertyGrid::ShowDescription(const GridProperty* property)
{
    if (!property)
    {
        m_description->clear();
        return;
    }
    // The label shows rich text, so names and descriptions are escaped to keep characters such as
    // "<" from being read as markup. Passing both to one arg call also keeps a "%2" inside a name
    // from being replaced.
    m_description->setText(QStringLiteral("<b>%1</b><br>%2").arg(property->Name().toHtmlEscaped(),
                                                                  property->Description().toHtmlEscaped()));
}
