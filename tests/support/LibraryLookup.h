#pragma once

#include "engine/Library.h"

using vel::edit::FindLibraryObject;
