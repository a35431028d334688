#include "frame/PropertiesWnd.h"

CPropertiesWnd::CPropertiesWnd(QWidget* parent) : QDockWidget(tr("Properties"), parent)
{
    setWidget(new QWidget(this));
}
