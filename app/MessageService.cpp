/*
 * Shows the editor's modal dialogs through one replaceable service. Messages() and AfxMessageBox
 * both end at the service `current` points to, so a replacement receives those calls too. The
 * default versions translate between the MB_ and ID codes and Qt's buttons, and block until the
 * user answers.
 */
#include "app/MessageService.h"

#include <QApplication>
#include <QColorDialog>
#include <QPushButton>
#include <algorithm>
#include <vector>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

namespace
{

MessageService realDialogs;
// Stays non-null, since SetMessageService turns null into realDialogs; Messages() relies on that.
// A replacement must live until it is taken out again.
MessageService* current = &realDialogs;

QWidget* DialogParent()
{
    return QApplication::activeWindow();
}

} // namespace

MessageService& Messages()
{
    return *current;
}

void SetMessageService(MessageService* service)
{
    current = service ? service : &realDialogs;
}

int AfxMessageBox(const QString& text, unsigned type)
{
    return Messages().Box(text, type);
}

int MessageService::Box(const QString& text, unsigned type)
{
    QMessageBox box(DialogParent());
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(text);
    // The second hex digit picks the icon and the lowest the buttons: 0x34 splits into 0x30 here
    // and 0x04 below.
    switch (type & 0xF0)
    {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (type & 0x0F)
    {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // Closing the box without a choice counts as Cancel where there is one, as No in a yes/no box
    // and as OK in a box with OK alone.
    switch (box.exec())
    {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return IDOK;
    }
}

int MessageService::Choose(const QString& text, const QStringList& buttons)
{
    QMessageBox box(DialogParent());
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    std::vector<QAbstractButton*> made;
    for (const QString& b : buttons)
        made.push_back(box.addButton(b, QMessageBox::ActionRole));
    box.exec();
    // `made` keeps the order of `buttons`, so the position is the index: the second button gives
    // 1. With an empty list Qt adds its own OK, which is not in `made`, and the answer is -1.
    const auto it = std::find(made.begin(), made.end(), box.clickedButton());
    return it == made.end() ? -1 : static_cast<int>(it - made.begin());
}

QString MessageService::OpenFileName(const QString& caption, const QString& filter, const QString& folder)
{
    return QFileDialog::getOpenFileName(DialogParent(), caption, folder, filter);
}

QString MessageService::SaveFileName(const QString& caption, const QString& suggested, const QString& filter)
{
    return QFileDialog::getSaveFileName(DialogParent(), caption, suggested, filter);
}

QString MessageService::FolderName(const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(DialogParent(), caption, folder);
}

QFont MessageService::ChooseFont(const QFont& initial, bool* ok)
{
    return QFontDialog::getFont(ok, initial, DialogParent());
}

QColor MessageService::ChooseColour(const QColor& initial, bool* ok)
{
    // A cancelled dialog returns an invalid colour. `ok` is written unchecked, so it must not be
    // null.
    const QColor colour = QColorDialog::getColor(initial, DialogParent());
    *ok = colour.isValid();
    return colour.isValid() ? colour : initial;
}
