#pragma once

#include <QDockWidget>

// The "Output" pane.
class COutputWnd : public QDockWidget
{
public:
    explicit COutputWnd(QWidget* parent = nullptr);
};
