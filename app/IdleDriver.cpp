#include "app/IdleDriver.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "app/MapEditorApp.h"

IdleDriver::IdleDriver()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { Pass(); });
    QCoreApplication::instance()->installEventFilter(this);
    m_timer.start(0);
}

void IdleDriver::Wake()
{
    // New work: the next pass begins an idle period (count 0), the one in
    // which the idle handlers run, also while frames keep the passes going.
    m_count = 0;
    if (!m_timer.isActive())
        m_timer.start(0);
}

bool IdleDriver::eventFilter(QObject*, QEvent* event)
{
    // Our own timer's events do not count as new work.
    if (event->type() != QEvent::Timer)
        Wake();
    return false;
}

void IdleDriver::Pass()
{
    if (theApp.OnIdle(m_count++))
        m_timer.start(FrameInterval());
    else
        m_count = 0;
}

int IdleDriver::FrameInterval() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double rate = screen && screen->refreshRate() >= 20 ? screen->refreshRate() : 60.0;
    return static_cast<int>(1000.0 / rate);
}
