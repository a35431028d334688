#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include "platform/MessageBox.h"

class QWidget;

// Every message box and file dialog of the editor goes through here, so
// tests can answer them without a modal window.
class MessageService
{
public:
    virtual ~MessageService() = default;
    // `type` combines MB_ buttons and an MB_ICON; returns IDOK, IDYES, ...
    virtual int Box(const QString& text, unsigned type);
    // A question with these buttons; the index of the one chosen, -1 when
    // the box is closed otherwise.
    virtual int Choose(const QString& text, const QStringList& buttons);
    // An empty string when the user cancels. Dialogs start in `folder`;
    // `suggested` is the full path offered for saving.
    virtual QString OpenFileName(const QString& caption, const QString& filter, const QString& folder);
    virtual QString SaveFileName(const QString& caption, const QString& suggested, const QString& filter);
    virtual QString FolderName(const QString& caption, const QString& folder);
    // The chosen font or colour; `ok` false when the user cancels.
    virtual QFont ChooseFont(const QFont& initial, bool* ok);
    virtual QColor ChooseColour(const QColor& initial, bool* ok);
};

MessageService& Messages();
// Puts `service` in place (not owned); null restores the real dialogs.
void SetMessageService(MessageService* service);

// The editor's message box.
int AfxMessageBox(const QString& text, unsigned type = MB_OK);
