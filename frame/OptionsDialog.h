#pragma once

#include <QCoreApplication>

#include <QDialog>

class EditorContext;
class QSpinBox;

// Edit > Preferences: the editor's settings that have no place of their
// own (autosave interval, undo steps), kept in the settings file.
class OptionsDialog : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(OptionsDialog)
public:
    OptionsDialog(EditorContext& context, QWidget* parent = nullptr);

    QSpinBox* AutosaveMinutes() const { return m_autosave; }
    QSpinBox* UndoSteps() const { return m_undoSteps; }
    // Stores the values and puts them into effect.
    void Apply();

private:
    EditorContext& m_context;
    QSpinBox* m_autosave;
    QSpinBox* m_undoSteps;
};
