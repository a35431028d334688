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
    QStringList boxes;
    int answer = IDNO;
    QString saveAs;
};
