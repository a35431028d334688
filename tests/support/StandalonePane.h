#pragma once

// A document on a world of its own and the editor around it reduced to what
// a pane is handed: panes are built and tested with no main window and
// without the application object.
#include <QStringList>
#include <functional>
#include <vector>

#include "app/EditorContext.h"
#include "app/MapEditorDoc.h"
#include "engine/Engine.h"

class StandaloneEditor final : public EditorContext
{
public:
    StandaloneEditor()
    {
        m_world = vel::CreateWorld({nullptr, 800, 600, false}, false);
        m_world->Initialize();
        m_doc.SetWorld(m_world);
        m_doc.OnNewDocument();
    }
    ~StandaloneEditor()
    {
        m_doc.SetWorld(nullptr);
        m_world->Shutdown();
        vel::ReleaseWorld(m_world);
    }
    StandaloneEditor(const StandaloneEditor&) = delete;
    StandaloneEditor& operator=(const StandaloneEditor&) = delete;

    CMapEditorDoc* Document() const override { return &m_doc; }
    DocumentManager* Documents() const override { return nullptr; }
    LibraryFolders* Library() const override { return nullptr; }
    Autosave* Backups() const override { return nullptr; }
    PreviewCache* Previews() const override { return nullptr; }
    EditorScripts* Scripts() const override { return nullptr; }
    QMenu* ContextMenu(const QString&) const override { return nullptr; }
    void AddIdleHandler(std::function<void()> handler) override { idle.push_back(std::move(handler)); }
    void ShowAbout() override {}
    void ShowPane(const QString& objectName) override { shownPanes << objectName; }
    void ShowStatus(const QString& text) override { statuses << text; }
    void Log(const QString& line) override { log << line; }

    vel::edit::IMap& Map() const { return *m_world->GetEdit()->GetMap(); }

    std::vector<std::function<void()>> idle;
    QStringList statuses, log, shownPanes;

private:
    vel::game::IWorld* m_world = nullptr;
    mutable CMapEditorDoc m_doc;
};
