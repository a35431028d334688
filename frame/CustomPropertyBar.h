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
// and a type to add a custom property to every selected object, and
// buttons that rename (to the typed name) or remove the property of the
// grid's current row. Nothing modal: everything is typed in place.
class CustomPropertyBar : public QWidget
{
    Q_DECLARE_TR_FUNCTIONS(CustomPropertyBar)
public:
    // `current` gives the custom property of the grid's current row (null:
    // none); `refuse` tells the user why an edit was not taken.
    CustomPropertyBar(std::function<const vel::edit::PropertyInfo*()> current,
                      std::function<void(const QString&)> refuse, QWidget* parent = nullptr);

    void SetDocument(CMapEditorDoc* doc) { m_doc = doc; }
    // The current row changed: its name and type fill the fields.
    void ShowCurrent();

    void Add();
    void Rename();
    void Remove();

    QLineEdit* NameField() const { return m_name; }
    QComboBox* TypeBox() const { return m_type; }

private:
    CMapEditorDoc* m_doc = nullptr;
    std::function<const vel::edit::PropertyInfo*()> m_current;
    std::function<void(const QString&)> m_refuse;
    QLineEdit* m_name;
    QComboBox* m_type;
};
