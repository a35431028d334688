#pragma once

#include <QCoreApplication>

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "frame/GridProperty.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// A property grid: names on the left, values on the right, grouped in
// categories that collapse, with an editor for each kind of value and a
// description area below. Changed values are shown in bold.
class CPropertyGrid : public QWidget
{
    Q_DECLARE_TR_FUNCTIONS(CPropertyGrid)
public:
    explicit CPropertyGrid(QWidget* parent = nullptr);
    ~CPropertyGrid() override;

    // Adds a top-level group (or property) with everything in it.
    GridProperty* AddProperty(std::unique_ptr<GridProperty> property);
    // Several at once: the tree is built once.
    void AddProperties(std::vector<std::unique_ptr<GridProperty>> properties);

    void EnableHeaderCtrl(bool enable, const QString& name = tr("Property"), const QString& value = tr("Value"));
    void EnableDescriptionArea(bool enable);
    void SetVSDotNetLook(bool on);
    void MarkModifiedProperties(bool mark);
    // Alphabetical: every property by name, without categories.
    void SetAlphabeticMode(bool alphabetic);
    bool IsAlphabeticMode() const { return m_alphabetic; }
    void ExpandAll(bool expand = true);

    // Changes a value as the user would; false when the row refuses it.
    bool SetPropertyValue(GridProperty* property, const QVariant& value);
    // Asked before a value the user typed is taken: false refuses it, and
    // the row shows its old value again.
    void SetValueFilter(std::function<bool(GridProperty*, const QVariant&)> filter) { m_filter = std::move(filter); }
    // Removes every property.
    void Clear();
    // The first property or group with this name, depth first.
    GridProperty* FindProperty(const QString& name) const;
    QTreeWidgetItem* ItemOf(const GridProperty* property) const;
    GridProperty* PropertyOf(const QTreeWidgetItem* item) const;
    QTreeWidget* Tree() const { return m_tree; }
    QLabel* DescriptionArea() const { return m_description; }
    // The text and boldness a property's row shows now.
    void RefreshItem(const GridProperty* property);

    void setFont(const QFont& font);

private:
    void Rebuild();
    QTreeWidgetItem* Insert(GridProperty* property, QTreeWidgetItem* parent);
    // The item's texts, icon and look from its property.
    void Paint(QTreeWidgetItem* item, const GridProperty* property);
    void ShowDescription(const GridProperty* property);

    std::vector<std::unique_ptr<GridProperty>> m_properties;
    QTreeWidget* m_tree;
    QLabel* m_description;
    bool m_alphabetic = false;
    bool m_markModified = false;
    std::function<bool(GridProperty*, const QVariant&)> m_filter;
};
