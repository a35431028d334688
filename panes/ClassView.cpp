#include "panes/ClassView.h"

CClassView::CClassView(QWidget* parent) : CViewPane(tr("Class View"), parent)
{
    setWidget(new QWidget(this));
}
