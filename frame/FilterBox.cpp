/*
 * Stacks a pane's toolbar above a new filter box without margins, handing the box back through the
 * reference parameter.
 */
#include "frame/FilterBox.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QVBoxLayout>

QWidget* MakeFilterHeader(QWidget* toolBar, QLineEdit*& filter, const char* filterName, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header now owns the toolbar and deletes it with itself.
    toolBar->setParent(header);
    layout->addWidget(toolBar);
    filter = new QLineEdit(header);
    filter->setObjectName(QString::fromLatin1(filterName));
    filter->setPlaceholderText(QCoreApplication::translate("FilterBox", "Filter by name"));
    filter->setClearButtonEnabled(true);
    layout->addWidget(filter);
    return header;
}
