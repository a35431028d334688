#pragma once

#include <QDockWidget>

// The "Properties" pane.
class CPropertiesWnd : public QDockWidget
{
public:
    explicit CPropertiesWnd(QWidget* parent = nullptr);
};
