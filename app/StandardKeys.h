#pragma once

#include <QKeySequence>
#include <QList>

// The keys of a standard command. The platform theme gives them where it
// has them; without a desktop theme some are empty (Save As among them), so
// the usual keys of desktop editors stand in.
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key);
