#pragma once

#include "frame/ViewPane.h"

// The "Trace View" pane: waypoints, paths and path nodes.
class CTraceView : public CViewPane
{
public:
    explicit CTraceView(QWidget* parent = nullptr);
};
