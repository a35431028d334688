#pragma once

#include <string>
#include <vector>

namespace vel::edit
{

// A merge conflict as the editor shows it: the texts of each side's value.
struct ConflictInfo
{
    std::string subject; // "object 12 "Crate 12"", "waypoint 4", "path 2", "layer 1 "Walls"", "group 3 "Stall""
    std::string field;   // "position", "property "team"", or "whole"
    std::string base, ours, theirs;
    unsigned object = 0; // the object it is about (0: none)
    int wayPoint = 0;    // the waypoint it is about (0: none)
    unsigned group = 0;  // the group it is about (0: none)
    bool operator==(const ConflictInfo&) const = default;
};

// What a three-way merge left for a person to settle in a map (a map file
// may carry them): each is settled by taking ours or theirs, one change of
// the map (an edit-history step when the caller opens one). While any is
// left the map is saved with them, so that git keeps the file conflicted.
class IConflicts
{
public:
    virtual std::vector<ConflictInfo> GetConflicts() = 0;
    // Takes one side for the conflicts at these rows (of GetConflicts);
    // those that cannot be taken stay, and why is returned, one line each.
    virtual std::vector<std::string> Settle(const std::vector<unsigned>& rows, bool theirs) = 0;
    // Whether settling a row makes or deletes an object (the row is about a
    // whole object that one side deleted).
    virtual bool SettlingAddsOrRemoves(unsigned row) = 0;
    // Draws theirs' version of the row's object beside the map's, as a
    // ghost; -1 (or a row not about an object theirs has): none.
    virtual void ShowTheirs(int row) = 0;
    // Raised when the list changes.
    virtual unsigned long long GetConflictsRevision() = 0;

protected:
    ~IConflicts() = default;
};

} // namespace vel::edit
