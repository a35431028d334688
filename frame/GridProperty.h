#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// One row of a property grid: a group of rows, or a property with a value
// of one kind. The grid shows and edits these; the model is all there is.
class GridProperty
{
public:
    enum class Kind
    {
        Group,
        Bool,
        Text,
        Integer,
        Font,
        Colour,
        File,
        Folder,
    };

    static std::unique_ptr<GridProperty> Group(const QString& name, bool valueList = false);
    static std::unique_ptr<GridProperty> Make(Kind kind, const QString& name, const QVariant& value,
                                              const QString& description = QString());

    GridProperty* AddSubItem(std::unique_ptr<GridProperty> item);

    // Text with a list: options are added once each; without free text
    // editing the value can only be one of them.
    void AddOption(const QString& option);
    void AllowEdit(bool allow) { m_allowEdit = allow; }
    // An integer's spin range. An empty range (minimum equal to maximum)
    // gives no spin buttons and no clamping: typed whole numbers stand.
    void EnableSpinControl(bool enable, int minimum, int maximum);
    void Enable(bool enable) { m_enabled = enable; }
    void Expand(bool expand) { m_expanded = expand; }
    // A value taken from elsewhere (a default): shown greyed, still editable.
    void SetInherited(bool inherited) { m_inherited = inherited; }
    bool IsInherited() const { return m_inherited; }
    // File: the open dialog's filter and default extension.
    void SetFileFilter(const QString& filter, const QString& defaultExtension);
    // Colour: the colour "Default" gives.
    void SetDefaultColour(const QColor& colour) { m_defaultColour = colour; }

    Kind GetKind() const { return m_kind; }
    bool IsGroup() const { return m_kind == Kind::Group; }
    bool IsValueList() const { return m_valueList; }
    const QString& Name() const { return m_name; }
    const QString& Description() const { return m_description; }
    const QVariant& Value() const { return m_value; }
    // False when the value is not acceptable for this row.
    bool SetValue(const QVariant& value);
    bool IsModified() const { return m_value != m_original; }
    // The value as the grid shows it; a value-list group joins its rows' values.
    QString FormattedValue() const;

    const QStringList& Options() const { return m_options; }
    bool AllowsEdit() const { return m_allowEdit; }
    bool IsEnabled() const { return m_enabled; }
    bool IsExpanded() const { return m_expanded; }
    bool HasSpin() const { return m_spin && m_minimum < m_maximum; }
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    const QString& FileFilter() const { return m_filter; }
    const QString& DefaultExtension() const { return m_defaultExtension; }
    const QColor& DefaultColour() const { return m_defaultColour; }

    const std::vector<std::unique_ptr<GridProperty>>& SubItems() const { return m_items; }
    GridProperty* Parent() const { return m_parent; }

private:
    GridProperty(Kind kind, const QString& name) : m_kind(kind), m_name(name) {}

    Kind m_kind;
    QString m_name;
    QString m_description;
    QVariant m_value;
    QVariant m_original;
    bool m_valueList = false;
    QStringList m_options;
    bool m_allowEdit = true;
    bool m_spin = false;
    int m_minimum = 0;
    int m_maximum = 0;
    bool m_enabled = true;
    bool m_expanded = true;
    bool m_inherited = false;
    QString m_filter;
    QString m_defaultExtension;
    QColor m_defaultColour;
    GridProperty* m_parent = nullptr;
    std::vector<std::unique_ptr<GridProperty>> m_items;
};
