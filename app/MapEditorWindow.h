#pragma once

#include <QCoreApplication>

#include <QMainWindow>

class QMimeData;

// The main window's part that belongs to the application: maps dropped on
// it open, and closing it asks about unsaved changes first. The main frame
// builds its bars and panes on top.
class MapEditorWindow : public QMainWindow
{
    Q_DECLARE_TR_FUNCTIONS(MapEditorWindow)
public:
    explicit MapEditorWindow(QWidget* parent = nullptr);

    // A File menu and a Help menu, for a window without the full frame.
    void AddBasicMenus();
    // Opens the first .velMap file among dropped data; false when none opened.
    bool OpenDropped(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
