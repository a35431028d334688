#include "panes/TraceView.h"

CTraceView::CTraceView(QWidget* parent) : CViewPane(tr("Trace View"), parent)
{
    setWidget(new QWidget(this));
}
