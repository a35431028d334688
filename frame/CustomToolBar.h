#pragma once

#include <QCoreApplication>

#include <QToolBar>
#include <functional>
#include <vector>

#include "platform/Types.h"

// A toolbar whose buttons can be changed: commands dropped on it from the
// Customize dialog are inserted where they fall, and its end carries a
// "Customize..." button.
class CustomToolBar : public QToolBar
{
    Q_DECLARE_TR_FUNCTIONS(CustomToolBar)
public:
    static constexpr const char* CommandMime = "application/x-velmor-command";

    // `findCommand` gives the action of a command id; `customize` opens the dialog.
    CustomToolBar(const QString& caption, const QString& objectName, std::function<QAction*(UINT)> findCommand,
                  std::function<void()> customize, QWidget* parent = nullptr);

    // The command ids of the buttons, 0 for a separator.
    std::vector<UINT> Commands() const;
    void SetCommands(const std::vector<UINT>& ids);
    void AddCommand(UINT id, QAction* before = nullptr);
    void RemoveButton(int index);
    // The button that opens the Customize dialog.
    QAction* CustomizeButton() const { return m_customize; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::function<QAction*(UINT)> m_findCommand;
    QAction* m_customize;
};
