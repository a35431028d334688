#pragma once

#include "frame/PlacementFlags.h"
#include "frame/ViewPane.h"

// The "Class View" pane: the object library.
class CClassView : public CViewPane, public PlacementFlags
{
public:
    explicit CClassView(QWidget* parent = nullptr);
};
