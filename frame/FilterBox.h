#pragma once

class QLineEdit;
class QWidget;

// What stands above a pane's tree: its toolbar, then a filter box
// ("Filter by name", with a clear button). Returns the two as one widget.
QWidget* MakeFilterHeader(QWidget* toolBar, QLineEdit*& filter, const char* filterName, QWidget* parent);
