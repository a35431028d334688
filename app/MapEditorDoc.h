#pragma once

#include <string>

#include "app/Document.h"
#include "app/MapDocObserver.h"
#include "engine/Map.h"
#include "engine/Trace.h"
#include "foundation/Container.h"

namespace vel::edit
{
class IManipulator;
}

// The map document: the engine holds the map; the document holds the
// selections and the panes that observe it.
class CMapEditorDoc : public CDocument
{
public:
    // Handed to the engine with the control of the selected object.
    class MapContrEvent : public vel::edit::IMap::ControlEvent
    {
    public:
        explicit MapContrEvent(CMapEditorDoc* doc) : m_pDoc(doc) {}
        void OnObjectCreated(const ObjHandle<vel::edit::IMapObject>& object) override;
        void OnCloneDiscarding(const ObjHandle<vel::edit::IMapObject>& clone,
                               const ObjHandle<vel::edit::IMapObject>& original) override;

        CMapEditorDoc* m_pDoc;
    };

    CMapEditorDoc();
    ~CMapEditorDoc() override;

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const QString& path) override;
    BOOL OnSaveDocument(const QString& path) override;
    void OnCloseDocument() override;

    void AddObserver(MapDocObserver* observer);
    void RemoveObserver(MapDocObserver* observer);

    ObjHandle<vel::edit::IMapObject> CreateMapObject(const ObjHandle<vel::edit::ILibraryObject>& libraryObject);
    void DeleteMapObject(const ObjHandle<vel::edit::IMapObject>& object);
    ObjHandle<vel::edit::IMapObject> GetSelection() const { return m_selection; }
    void SetSelection(const ObjHandle<vel::edit::IMapObject>& object);
    void SetTraceSelection(const ObjHandle<vel::edit::ITraceItem>& item,
                           const ObjHandle<vel::edit::ITrace::ControlEvent>& controlEvent);
    ObjHandle<vel::edit::ITraceItem> GetTraceSelection() const { return m_traceSelection; }
    ObjHandle<vel::edit::IMapObject> PickMapObject(const CPoint& point);
    std::string GetGroupName(int group);
    ObjHandle<vel::edit::IMapObject> GetFirstObject(int group);
    int GetEditMode();
    void SetEditMode(int mode);

    std::size_t ObserverCount() const { return m_observers.Size(); }

private:
    void ClearSelection();
    void NotifyMapClosing();
    void NotifyMapOpened();
    // Calls `call` on every observer in the order they were added.
    template <class F>
    void ForEachObserver(F call)
    {
        for (MapDocObserver* observer : m_observers.GetItems())
            call(observer);
    }

    zep::Container<MapDocObserver*> m_observers{zep::InsertUnique};
    ObjHandle<vel::edit::IMapObject> m_selection;
    ObjHandle<vel::edit::ITraceItem> m_traceSelection;
};
