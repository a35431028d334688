#pragma once

#include <QColor>
#include <QFont>
#include <QString>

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
