#pragma once

#include <QString>
#include <string>
#include <vector>

#include "engine/Library.h"
#include "engine/Map.h"

namespace vel::edit
{
class IEdit;
}

namespace vel::script
{

// What scripts run against: the engine's edit side, and the editor or the
// command line around it. The editor routes steps, added and removed
// objects and the selection through its document so that its panes hear of
// every change; the command line works on the engine alone.
class ScriptHost
{
public:
    virtual ~ScriptHost() = default;
    // Null while no map is open.
    virtual edit::IEdit* Edit() = 0;
    // One named edit-history step around a transaction. RollBackStep ends
    // the step and takes back everything it changed, leaving nothing to
    // redo.
    virtual void OpenStep(const std::string& name) = 0;
    virtual void CloseStep() = 0;
    virtual void RollBackStep() = 0;
    virtual ObjHandle<edit::IMapObject> CreateObject(const ObjHandle<edit::ILibraryObject>& kind) = 0;
    virtual void DeleteObject(const ObjHandle<edit::IMapObject>& object) = 0;
    // A run (a console line, an action, an event's handlers) ended: what it
    // changed is told to whoever shows the map.
    virtual void AfterRun() = 0;
    // The selection exists only in a window.
    virtual bool HasSelection() const = 0;
    virtual std::vector<unsigned> Selection() = 0;
    virtual void Select(std::vector<unsigned> ids) = 0;
    // What print() and console.log() write, and errors.
    virtual void Print(const QString& text, bool error) = 0;
};

// The host of the command line: the engine's own history, no selection,
// output to a function.
class EngineHost : public ScriptHost
{
public:
    explicit EngineHost(edit::IEdit* edit) : m_edit(edit) {}
    edit::IEdit* Edit() override { return m_edit; }
    void OpenStep(const std::string& name) override;
    void CloseStep() override;
    void RollBackStep() override;
    ObjHandle<edit::IMapObject> CreateObject(const ObjHandle<edit::ILibraryObject>& kind) override;
    void DeleteObject(const ObjHandle<edit::IMapObject>& object) override;
    void AfterRun() override {}
    bool HasSelection() const override { return false; }
    std::vector<unsigned> Selection() override { return {}; }
    void Select(std::vector<unsigned>) override {}
    void Print(const QString& text, bool error) override;

private:
    edit::IEdit* m_edit;
    unsigned long long m_serialAtOpen = 0;
};

} // namespace vel::script
