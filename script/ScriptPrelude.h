#pragma once

namespace vel::script
{

// A function expression taking the engine calls and the runtime; it
// returns {hooks: what the runtime calls, names: the scripts' globals}.
extern const char* const Prelude;

} // namespace vel::script
