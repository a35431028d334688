#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <functional>

#include "engine/Properties.h"

class CMapEditorDoc;
class QComboBox;
class QLineEdit;
class QToolButton;

// Under the Properties pane's toolbar while objects are selected: a name
// and a type to add a custom property to every selected object, buttons
// that rename (to the typed name) or remove the property of the grid's
// current row, and Pick Target, which makes the next object clicked in
// the 3D view or chosen in the File View the value of the current object
// reference. Nothing modal: everything is typed or clicked in place.
class CustomPropertyBar : public QWidget
{
    Q_DECLARE_TR_FUNCTIONS(CustomPropertyBar)
public:
    // `current` gives the custom property of the grid's current row (null:
    // none); `refuse` tells the user why an edit was not taken, `tell`
    // what to do next.
    CustomPropertyBar(std::function<const vel::edit::PropertyInfo*()> current,
                      std::function<void(const QString&)> refuse, std::function<void(const QString&)> tell,
                      QWidget* parent = nullptr);

    void SetDocument(CMapEditorDoc* doc);
    // The current row changed: its name and type fill the fields.
    void ShowCurrent();
    // The document began or ended picking a target.
    void ShowPicking();

    void Add();
    void Rename();
    void Remove();
    // Starts (or, while it lasts, stops) picking the current row's target.
    void PickTarget(bool start);

    QLineEdit* NameField() const { return m_name; }
    QComboBox* TypeBox() const { return m_type; }
    QToolButton* PickButton() const { return m_pick; }

private:
    CMapEditorDoc* m_doc = nullptr;
    std::function<const vel::edit::PropertyInfo*()> m_current;
    std::function<void(const QString&)> m_refuse, m_tell;
    QLineEdit* m_name;
    QComboBox* m_type;
    QToolButton* m_pick = nullptr;
};
