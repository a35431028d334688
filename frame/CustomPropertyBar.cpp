/*
 * Adds, renames and removes properties of the selected objects, and starts and ends the picking of
 * an object reference's target. The methods that need the current row ask the `m_current` callback
 * for it, and null means there is none. Refusals and hints leave through the other two callbacks.
 * The document holds the state of a pick, and ShowPicking copies it to the button. The document
 * pointer may be null, so it is tested before use.
 */
#include "frame/CustomPropertyBar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

#include "app/MapEditorDoc.h"
#include "app/QtStrings.h"
#include "frame/SelectionGrid.h"

using vel::edit::PropertyType;

namespace
{

// A new property starts at its type's plain value.
const char* StartValue(PropertyType type)
{
    // There is no default label, so a compiler with switch warnings on can report a new type that
    // lacks a case. Strings leave the switch and start empty.
    switch (type)
    {
    case PropertyType::Int:
    case PropertyType::Float:
    case PropertyType::Object: return "0";
    case PropertyType::Bool: return "false";
    case PropertyType::Colour: return "#ffffff";
    case PropertyType::String: break;
    }
    return "";
}

} // namespace

CustomPropertyBar::CustomPropertyBar(std::function<const vel::edit::PropertyInfo*()> current,
                                     std::function<void(const QString&)> refuse,
                                     std::function<void(const QString&)> tell, QWidget* parent)
    : QWidget(parent), m_current(std::move(current)), m_refuse(std::move(refuse)), m_tell(std::move(tell)),
      m_name(new QLineEdit(this)), m_type(new QComboBox(this))
{
    setObjectName(QStringLiteral("custom-property-bar"));
    m_name->setObjectName(QStringLiteral("custom-name"));
    m_name->setPlaceholderText(tr("Property name"));
    m_type->setObjectName(QStringLiteral("custom-type"));
    // Relies on the types counting up from 0 with Object last. An item's index then equals its
    // type's value, which ShowCurrent uses to select it; Add reads the type from the item's data.
    for (int t = 0; t <= static_cast<int>(PropertyType::Object); ++t)
        m_type->addItem(SelectionGrid::TypeLabel(static_cast<PropertyType>(t)), t);
    auto button = [this](const QString& text, const char* name, void (CustomPropertyBar::*act)()) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, act);
        return b;
    };
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_name, 0, 0, 1, 2);
    layout->addWidget(m_type, 0, 2);
    layout->addWidget(button(tr("Add Property"), "custom-add", &CustomPropertyBar::Add), 1, 0);
    layout->addWidget(button(tr("Rename"), "custom-rename", &CustomPropertyBar::Rename), 1, 1);
    layout->addWidget(button(tr("Remove"), "custom-remove", &CustomPropertyBar::Remove), 1, 2);
    // Made without the helper above, whose buttons call methods without arguments: PickTarget
    // needs the new check state, and the other methods need the button.
    m_pick = new QToolButton(this);
    m_pick->setText(tr("Pick Target"));
    m_pick->setObjectName(QStringLiteral("custom-pick"));
    m_pick->setToolTip(tr("Click the object this reference names in the 3D view or the File View (Esc: cancel)"));
    m_pick->setAutoRaise(true);
    m_pick->setCheckable(true);
    // Stays disabled until ShowCurrent finds a row that holds an object reference.
    m_pick->setEnabled(false);
    connect(m_pick, &QToolButton::clicked, this, &CustomPropertyBar::PickTarget);
    layout->addWidget(m_pick, 2, 0, 1, 3); // a row of its own: the bar keeps the docked width
    layout->setColumnStretch(0, 1);
    connect(m_name, &QLineEdit::returnPressed, this, &CustomPropertyBar::Add);
}

void CustomPropertyBar::SetDocument(CMapEditorDoc* doc)
{
    // The old document is still called here, so it must be alive when the bar is given another one
    // or null.
    if (m_doc && m_doc != doc)
        m_doc->EndTargetPick();
    m_doc = doc;
    ShowPicking();
}

void CustomPropertyBar::ShowCurrent()
{
    const vel::edit::PropertyInfo* p = m_current();
    // Without a row both fields keep their contents, so a name being typed for a new property is
    // not lost.
    if (p)
    {
        m_name->setText(ToCString(p->name));
        m_type->setCurrentIndex(static_cast<int>(p->type));
    }
    const bool reference = p && p->type == PropertyType::Object;
    m_pick->setEnabled(reference);
    // Another row: a pick for the one before is over.
    if (m_doc && m_doc->IsPickingTarget() && (!reference || p->name != m_doc->TargetPickProperty()))
        m_doc->EndTargetPick();
}

void CustomPropertyBar::ShowPicking()
{
    const bool picking = m_doc && m_doc->IsPickingTarget();
    // setChecked does not emit clicked, so this does not run PickTarget again.
    m_pick->setChecked(picking);
    if (picking)
        m_tell(tr("Click the object \"%1\" refers to, in the 3D view or the File View (Esc: cancel)")
                   .arg(ToCString(m_doc->TargetPickProperty())));
    else if (m_doc && !m_doc->TargetPickRefusal().empty())
        m_refuse(ToCString(m_doc->TargetPickRefusal()));
}

// `start` is the button's state after the click, so clicking it during a pick cancels the pick.
void CustomPropertyBar::PickTarget(bool start)
{
    const vel::edit::PropertyInfo* p = m_current();
    if (!m_doc)
        return;
    if (!start || !p || p->type != PropertyType::Object)
    {
        m_doc->EndTargetPick();
        // The click has already changed the button, so it is set back to what the document says.
        ShowPicking();
        return;
    }
    m_doc->BeginTargetPick(p->name);
}

// Also runs when Return is pressed in the name field. The whole selection is checked before
// anything is changed: if one of three objects already has the property, none of them gets it.
void CustomPropertyBar::Add()
{
    const std::string name = ToStdString(m_name->text().trimmed());
    if (!m_doc || name.empty())
    {
        m_refuse(tr("Type the new property's name first"));
        return;
    }
    const auto type = static_cast<PropertyType>(m_type->currentData().toInt());
    for (unsigned id : m_doc->GetSelectedIds())
    {
        for (const vel::edit::PropertyInfo& p : m_doc->GetObjectProperties(id))
        {
            // A default declared by the kind does not count as taken, so Add can still give that
            // property a value.
            if (p.name == name && !p.isDefault)
            {
                m_refuse(tr("The selection already has a property \"%1\"").arg(ToCString(name)));
                return;
            }
        }
    }
    std::string why;
    if (!m_doc->SetSelectedProperty(name, type, StartValue(type), why))
        m_refuse(ToCString(why));
}

// The row supplies the old name and the text field the new one. ShowCurrent fills the field with
// the old name, ready to be edited. Whether the new name is acceptable is the document's decision,
// and its reason is shown.
void CustomPropertyBar::Rename()
{
    const vel::edit::PropertyInfo* p = m_current();
    const std::string to = ToStdString(m_name->text().trimmed());
    if (!m_doc || !p)
    {
        m_refuse(tr("Choose a custom property's row first"));
        return;
    }
    std::string why;
    if (!m_doc->RenameSelectedProperty(p->name, to, why))
        m_refuse(ToCString(why));
}

void CustomPropertyBar::Remove()
{
    const vel::edit::PropertyInfo* p = m_current();
    if (!m_doc || !p)
    {
        m_refuse(tr("Choose a custom property's row first"));
        return;
    }
    // A row that shows the kind's default is refused here, before the document is asked to remove
    // anything.
    if (p->isDefault)
    {
        m_refuse(tr("\"%1\" is declared by the kind: give it a value instead").arg(ToCString(p->name)));
        return;
    }
    // A declared property goes back to its kind's default.
    m_doc->RemoveSelectedProperty(p->name);
}
