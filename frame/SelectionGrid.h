#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Properties.h"

class CMapEditorDoc;
class CPropertyGrid;
class GridProperty;

// The Properties pane's "Selection" view: the selected object's, waypoint's,
// node's or path's real values, or the map's summary when nothing is
// selected. Typed values reach the engine as one undo step each ("Set
// Position X"); values the map cannot hold are refused and the status bar
// says why.
class SelectionGrid
{
public:
    // `refuse` tells the user why a typed value was not taken.
    SelectionGrid(CPropertyGrid& grid, std::function<void(const QString&)> refuse)
        : m_grid(grid), m_refuse(std::move(refuse))
    {
    }

    // What is selected now, as a key: when it changes, Fill builds anew.
    static std::string TargetKey(CMapEditorDoc* doc);
    // Builds the grid for the current selection.
    void Fill(CMapEditorDoc* doc);
    // The "Prefab" row of a group that places one: its file and how it stands.
    void PrefabRow(CMapEditorDoc* doc, unsigned group);
    // Shows the current values in the rows built by Fill.
    void Refresh(CMapEditorDoc* doc);
    // A value typed into `row`: applied (true) or refused (false).
    bool Apply(CMapEditorDoc* doc, GridProperty* row, const QVariant& value);

    // The custom property a row shows, or null for other rows.
    const vel::edit::PropertyInfo* CustomOf(const GridProperty* row) const;
    // A custom property's value as its row shows it, and back to text.
    static QVariant CustomValue(CMapEditorDoc* doc, const vel::edit::PropertyInfo& p);
    static std::string CustomText(vel::edit::PropertyType type, const QVariant& value);
    static QString TypeLabel(vel::edit::PropertyType type);

    // Floats as short as they read back exactly ("1.5", not "1.50000005").
    static QString FloatText(float v);
    // Text the user typed as a float that a map can hold; false otherwise,
    // with the reason.
    static bool ParseFloat(const QString& text, float& value, QString& why);

private:
    // After Name, in the order of SelectionValue.
    enum class Field
    {
        Name, PositionX, PositionY, PositionZ, Yaw, Pitch, Roll, ScaleX, ScaleY, ScaleZ,
        WayPointX, WayPointY, WayPointZ, Parameter,
        GroupName, // the selected group's (Ctrl+G)
    };
    GridProperty* Row(const QString& name, const QVariant& value, bool editable, const QString& description = {});
    void Show(Field field, const QVariant& value);
    // The "Custom" group: the selected objects' properties by name, each
    // with the value they share (blank when they differ).
    std::unique_ptr<GridProperty> FillCustom(CMapEditorDoc* doc);

    CPropertyGrid& m_grid;
    std::function<void(const QString&)> m_refuse;
    GridProperty* m_category = nullptr;
    std::map<GridProperty*, Field> m_fields;
    std::map<Field, GridProperty*> m_rows;
    std::map<GridProperty*, vel::edit::PropertyInfo> m_custom;
};
