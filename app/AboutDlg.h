#pragma once

#include <QDialog>

// The about box: the program's name, version and what it is built with.
class CAboutDlg : public QDialog
{
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    int DoModal() { return exec(); }
    // The text shown, for tests.
    QString Text() const;

private:
    QString m_text;
};
