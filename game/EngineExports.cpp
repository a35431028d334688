// The engine library: CreateWorld and ReleaseWorld, with the model linked in.
#include "engine/World.h"

namespace vel::game
{
// Keeps the world's translation unit in the library.
extern const int WorldLinked;
const int* const keepWorld = &WorldLinked;
} // namespace vel::game
