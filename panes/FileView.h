#pragma once

#include "frame/ViewPane.h"

// The "File View" pane: the map's objects, group by group.
class CFileView : public CViewPane
{
public:
    explicit CFileView(QWidget* parent = nullptr);
};
