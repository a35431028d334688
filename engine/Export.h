#pragma once

// Marks the functions the engine library exports.
#define VEL_API __attribute__((visibility("default")))
