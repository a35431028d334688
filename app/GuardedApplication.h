#pragma once

#include <QApplication>

// No exception may unwind through Qt's event loop: every event handler runs
// inside this guard, which reports what escapes and lets the loop go on.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
