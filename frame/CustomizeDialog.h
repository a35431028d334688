#pragma once

#include <QCoreApplication>

#include <QDialog>

#include "platform/Types.h"

class CMainFrame;
class CustomToolBar;
class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidget;

// The toolbars and keyboard of the main frame, changed by the user:
// toolbars shown, hidden, made, renamed and deleted; commands dragged (or
// added) onto toolbars and removed from them; keyboard shortcuts.
class CustomizeDialog : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(CustomizeDialog)
public:
    explicit CustomizeDialog(CMainFrame* frame);

    // For tests and keyboard users: the same steps as the buttons.
    CustomToolBar* NewToolBar(const QString& name);
    void RenameToolBar(CustomToolBar* bar, const QString& name);
    void DeleteToolBar(CustomToolBar* bar);
    void AddToToolBar(CustomToolBar* bar, UINT id);
    // Gives `id` the shortcut, taking it from any other command first.
    void AssignShortcut(UINT id, const QKeySequence& keys);
    // The keyboard page's list: each command with its keys now.
    QTreeWidget* KeyCommands() const { return m_keyCommands; }

private:
    QWidget* MakeToolBarsPage();
    QWidget* MakeCommandsPage();
    QWidget* MakeKeyboardPage();
    void FillToolBars();
    void FillButtons();
    CustomToolBar* SelectedToolBar() const;
    UINT SelectedCommand(QListWidget* list) const;
    UINT SelectedKeyCommand() const;
    void FillKeyCommands();

    CMainFrame* m_frame;
    QListWidget* m_toolBars = nullptr;
    QListWidget* m_buttons = nullptr;
    QLineEdit* m_name = nullptr;
    QListWidget* m_commands = nullptr;
    QComboBox* m_target = nullptr;
    QTreeWidget* m_keyCommands = nullptr;
    QKeySequenceEdit* m_keys = nullptr;
    QLabel* m_keyNote = nullptr;
};
