#pragma once

#include <QStringList>

#include "app/MessageService.h"

// Answers every box with `answer` and keeps its text.
struct RecordingMessages : MessageService
{
    int Box(const QString& text, unsigned) override
    {
        boxes << text;
        return answer;
    }
    int Choose(const QString& text, const QStringList&) override
    {
        boxes << text;
        return choice;
    }
    QString SaveFileName(const QString&, const QString& suggested, const QString&) override
    {
        lastSuggested = suggested;
        return saveAs;
    }
    QString OpenFileName(const QString&, const QString& filter, const QString& folder) override
    {
        lastFilter = filter;
        lastFolder = folder;
        return openFile;
    }
    QString FolderName(const QString&, const QString& folder) override
    {
        lastFolder = folder;
        return chosenFolder;
    }
    QColor ChooseColour(const QColor& initial, bool* ok) override
    {
        *ok = chosenColour.isValid();
        return *ok ? chosenColour : initial;
    }
    QStringList boxes;
    int answer = IDNO;
    int choice = 2; // of Choose's buttons: the third ("Later" where offered)
    QString saveAs;
    QString openFile;
    QString lastFilter;
    QString lastFolder;    // where the last open or folder dialog started
    QString lastSuggested; // what the last save dialog offered
    QString chosenFolder;
    QColor chosenColour;
};
