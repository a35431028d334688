#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/MapFile.h"

namespace vel::game
{

// From this many object lines on, the lines are read and parsed on a
// thread of their own while the calling one puts them into the map.
constexpr std::size_t ParallelReadFrom = 65536;

// Reads the rest of a map around an empty object list: the exact reader.
using SkeletonReader = std::function<std::unique_ptr<MapModel>(const std::string& skeleton)>;

// The map reader's fast path, for maps in the writer's own form (one object
// per line, members in the writer's order, strings without escapes): the
// object lines are read directly, everything else by `readSkeleton`. Null
// wherever the text leaves that form or holds anything the exact reader
// would refuse: the exact reader then reads it all, with its messages. Gives
// the same map in the same order as the exact reader. Throws only
// MapReadCancelled (when `progress` says no).
std::unique_ptr<MapModel> ReadMapTextFast(const std::string& text, const SkeletonReader& readSkeleton,
                                          const ReadProgress& progress, double progressFrom,
                                          std::size_t parallelFrom = ParallelReadFrom);

// The same read from the file `chunkBytes` at a time, never holding its
// whole text: the head and tail around the object list (for the skeleton),
// then the object lines. Null where ReadMapTextFast would be, and for a file
// it cannot read: the caller reads it whole then, for the exact reader and
// its messages. `progress` hears the share of the object lines read.
std::unique_ptr<MapModel> ReadMapFileFast(const std::string& path, const SkeletonReader& readSkeleton,
                                          const ReadProgress& progress, std::size_t chunkBytes = std::size_t{4} << 20,
                                          std::size_t parallelFrom = ParallelReadFrom);

} // namespace vel::game
