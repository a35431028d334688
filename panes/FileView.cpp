#include "panes/FileView.h"

CFileView::CFileView(QWidget* parent) : CViewPane(tr("File View"), parent)
{
    setWidget(new QWidget(this));
}
