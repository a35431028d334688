#pragma once

#include <QString>

class CMapEditorDoc;
class CMapEditorView;
class QLabel;
class QStatusBar;

// What the status bar tells of the map beside the editor's short messages:
// the ground point under the mouse in the 3D view, the selection, the
// map's counts and the current tool. Brought up to date once per idle
// pass, so at most once per drawn frame however fast the mouse moves.
class StatusInfo
{
public:
    explicit StatusInfo(QStatusBar* bar);
    void Update(CMapEditorDoc* doc, CMapEditorView* view);

    QString PositionText() const;
    QString SelectionText() const;
    QString CountsText() const;
    QString ToolText() const;
    // The magnet's grid step ("Grid 0.25").
    QString GridText() const;
    // The fly speed while flying, else empty.
    QString FlyText() const;
    // While a move is dragged how far it went; else the distance between
    // two selected objects; else empty.
    QString MeasureText() const;

private:
    static void Set(QLabel* label, const QString& text);
    static QString MeasureOf(CMapEditorDoc& doc);

    QLabel* m_position;
    QLabel* m_selection;
    QLabel* m_counts;
    QLabel* m_tool;
    QLabel* m_grid;
    QLabel* m_fly;
    QLabel* m_measure;
};
