#pragma once

// Tells a benchmark that starts the editor what it measures from outside,
// on the file descriptor named by VEL_PROBE_FD (nothing happens without it):
//   "ready"            the first frame is drawn and the panes are filled
//   "idle-start"       a second later: nothing has changed since
//   "idle-end FRAMES"  VEL_PROBE_IDLE seconds (10) after that, with the
//                      frames drawn in between
//   "closed MS"        the map was closed (File > New) in MS milliseconds
// and then the editor quits without asking anything.
class BenchProbe
{
public:
    // Starts watching when the variable is set.
    static void StartIfAsked();
};
