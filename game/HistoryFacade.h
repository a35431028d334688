/*
 * Declares the adapter through which users of edit::IHistory reach the history of a World. It
 * keeps no steps or counts of its own, so several facades on one World would show the same
 * history.
 */
#pragma once

#include "engine/History.h"

namespace vel::game
{

// Declared only, since a reference is all this header needs; the source file includes the full
// type.
class World;

// The edit history behind the contract: handles in, ids out.
class HistoryFacade final : public edit::IHistory
{
public:
    explicit HistoryFacade(World& world) : m_world(world) {}
    virtual ~HistoryFacade() = default;

    void OpenStep(const std::string& name) override;
    void ContinueStep(const std::string& name) override;
    void CloseStep() override;
    void NameOpenStep(const std::string& name) override;
    bool Undo() override;
    bool Redo() override;
    int GetUndoCount() override;
    int GetRedoCount() override;
    std::string GetUndoName(int back) override;
    std::string GetRedoName(int forward) override;
    unsigned long long GetSerial() override;
    void Clear() override;
    void DropRedo() override;
    void SetLimit(int steps) override;
    unsigned long long GetState() override;
    void MarkClean(unsigned long long state) override;
    bool IsClean() override;
    std::vector<unsigned> GetLastObjectIds() override;
    ObjHandle<edit::IMapObject> GetLastObject() override;
    ObjHandle<edit::IWayPoint> GetLastWayPoint() override;
    void GetLastObjectChanges(std::vector<ObjHandle<edit::IMapObject>>& added,
                              std::vector<ObjHandle<edit::IMapObject>>& removed) override;

private:
    // Not owned: the World must outlive this object. Its history and map are fetched anew in each
    // call, not kept here.
    World& m_world;
};

} // namespace vel::game
