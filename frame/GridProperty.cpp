/*
 * Builds the rows of a property grid as a tree and holds the rules for changing and showing their
 * values. Rows come from the two factories, since the constructor is private, and a parent owns
 * its children. Input goes through SetValue, which checks it by kind, and output through
 * FormattedValue, which turns it back into text.
 */
#include "frame/GridProperty.h"

std::unique_ptr<GridProperty> GridProperty::Group(const QString& name, bool valueList)
{
    std::unique_ptr<GridProperty> group(new GridProperty(Kind::Group, name));
    group->m_valueList = valueList;
    return group;
}

std::unique_ptr<GridProperty> GridProperty::Make(Kind kind, const QString& name, const QVariant& value,
                                                 const QString& description)
{
    std::unique_ptr<GridProperty> p(new GridProperty(kind, name));
    // Both copies start equal, so IsModified stays false until SetValue stores something
    // different.
    p->m_value = p->m_original = value;
    p->m_description = description;
    return p;
}

GridProperty* GridProperty::AddSubItem(std::unique_ptr<GridProperty> item)
{
    item->m_parent = this;
    m_items.push_back(std::move(item));
    // The row itself lives on the heap, so this pointer stays valid when the vector grows.
    return m_items.back().get();
}

void GridProperty::AddOption(const QString& option)
{
    if (!m_options.contains(option))
        m_options << option;
}

void GridProperty::EnableSpinControl(bool enable, int minimum, int maximum)
{
    m_spin = enable;
    m_minimum = minimum;
    m_maximum = maximum;
}

void GridProperty::SetFileFilter(const QString& filter, const QString& defaultExtension)
{
    m_filter = filter;
    m_defaultExtension = defaultExtension;
}

bool GridProperty::SetValue(const QVariant& value)
{
    switch (m_kind)
    {
    case Kind::Group: return false;
    case Kind::Text:
        // Only a list without free editing restricts the text; with no options yet, any text
        // passes.
        if (!m_allowEdit && !m_options.isEmpty() && !m_options.contains(value.toString()))
            return false;
        break;
    case Kind::Integer:
    {
        bool ok = false;
        // Parsing goes by text, so 12 and "12" both pass, while "12.5" fails and leaves the old
        // value.
        int n = value.toString().toInt(&ok);
        if (!ok)
            return false;
        // With a range of 0 to 10, a typed 25 is stored as 10 and still counts as accepted.
        if (HasSpin())
            n = std::clamp(n, m_minimum, m_maximum);
        m_value = n;
        return true;
    }
    default: break;
    }
    m_value = value;
    return true;
}

QString GridProperty::FormattedValue() const
{
    switch (m_kind)
    {
    case Kind::Group:
    {
        if (!m_valueList)
            return QString();
        QStringList values;
        for (const auto& item : m_items)
            values << item->FormattedValue();
        return values.join(QStringLiteral(", "));
    }
    case Kind::Bool: return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Font:
    {
        const QFont font = m_value.value<QFont>();
        return QStringLiteral("%1, %2pt").arg(font.family()).arg(font.pointSize());
    }
    case Kind::Colour:
    {
        const QColor c = m_value.value<QColor>();
        return QStringLiteral("RGB(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
    }
    default: return m_value.toString();
    }
}
