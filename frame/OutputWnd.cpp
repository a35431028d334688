#include "frame/OutputWnd.h"

COutputWnd::COutputWnd(QWidget* parent) : QDockWidget(tr("Output"), parent)
{
    setWidget(new QWidget(this));
}
