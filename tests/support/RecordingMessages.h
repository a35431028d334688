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
    QString SaveFileName(const QString&, const QString&, const QString&) override { return saveAs; }
    QString OpenFileName(const QString&, const QString& filter) override
    {
        lastFilter = filter;
        return openFile;
    }
    QColor ChooseColour(const QColor& initial, bool* ok) override
    {
        *ok = chosenColour.isValid();
        return *ok ? chosenColour : initial;
    }
    QStringList boxes;
    int answer = IDNO;
    QString saveAs;
    QString openFile;
    QString lastFilter;
    QColor chosenColour;
};
