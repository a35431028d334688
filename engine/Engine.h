#pragma once

// Everything the editor compiles against.
#include "engine/Edit.h"
#include "engine/World.h"
