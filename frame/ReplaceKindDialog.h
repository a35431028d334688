#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <functional>
#include <string>

#include "engine/Library.h"

class QLineEdit;
class QListWidget;

// Edit > Replace Kind...: the library's kinds, filtered by what is typed;
// choosing one hands its key on. Opened window-modal with open(), never
// exec(), so nothing waits on it.
class ReplaceKindDialog : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(ReplaceKindDialog)
public:
    ReplaceKindDialog(vel::edit::ILibrary& library, std::function<void(const std::string& key)> chosen,
                      QWidget* parent = nullptr);

    QLineEdit* Filter() const { return m_filter; }
    QListWidget* Kinds() const { return m_kinds; }

private:
    void Choose();

    std::function<void(const std::string&)> m_chosen;
    QLineEdit* m_filter;
    QListWidget* m_kinds;
};
