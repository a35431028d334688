#pragma once

#include <QCoreApplication>

#include <QDialog>

class EditorContext;
class QLabel;
class QLineEdit;
class QSpinBox;

// Edit > Preferences: the editor's settings that have no place of their
// own (autosave interval, undo steps, the built-in kinds' definitions
// file, the prefab folder), kept in the settings file.
class OptionsDialog : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(OptionsDialog)
public:
    OptionsDialog(EditorContext& context, QWidget* parent = nullptr);

    QSpinBox* AutosaveMinutes() const { return m_autosave; }
    QSpinBox* UndoSteps() const { return m_undoSteps; }
    QLineEdit* KindDefinitionsFile() const { return m_definitions; }
    QLineEdit* PrefabFolder() const { return m_prefabs; }
    QLabel* Problem() const { return m_problem; }
    // Stores the values and puts them into effect; false (with the reason
    // shown in the dialog, nothing stored) when the definitions file is
    // refused.
    bool Apply();

private:
    void Browse();

    EditorContext& m_context;
    QSpinBox* m_autosave;
    QSpinBox* m_undoSteps;
    QLineEdit* m_definitions;
    QLineEdit* m_prefabs;
    QLabel* m_problem;
};
