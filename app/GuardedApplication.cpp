/*
 * Passes exceptions that escape event delivery to theApp and reports the event as unhandled.
 */
#include "app/GuardedApplication.h"

#include "app/MapEditorApp.h"

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try
    {
        return QApplication::notify(receiver, event);
    }
    catch (...)
    {
        theApp.ReportException(std::current_exception());
        return false;
    }
}
