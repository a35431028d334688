#pragma once

#include <functional>

// Runs a command from a Qt signal and reports what it throws exactly as the
// event-loop guard would. Qt's own frames are built without exception
// cleanup, so an error must not unwind through them.
void RunGuarded(const std::function<void()>& command);
