#pragma once

#include "platform/Types.h"

// The virtual-key code of a Qt key (Qt::Key), or 0 for keys that have none.
UINT ToVirtualKey(int qtKey);
