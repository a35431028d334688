#pragma once

#include <QCoreApplication>

#include <QDialog>

// The about box: the program's name, version and what it is built with.
class CAboutDlg : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(CAboutDlg)
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    int DoModal() { return exec(); }
    // The text shown, for tests.
    QString Text() const;

private:
    QString m_text;
};
