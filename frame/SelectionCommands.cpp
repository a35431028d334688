// The main frame's commands on the selected objects and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QInputDialog>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>

#include "app/EditorContext.h"
#include "app/MapEditorDoc.h"
#include "app/MapEditorView.h"
#include "app/PrefabFolder.h"
#include "app/QtStrings.h"
#include "app/SelectionClipboard.h"
#include "app/StandardKeys.h"
#include "engine/Assemblies.h"
#include "engine/Engine.h"
#include "frame/CommandIds.h"
#include "frame/MainFrame.h"
#include "frame/ReplaceKindDialog.h"

namespace
{

// Clipboard text beyond this is refused before it is read as a map.
constexpr qsizetype LargestPaste = qsizetype{256} << 20;

} // namespace

// Creates the editing commands and connects their handlers. The handlers ask EditableDoc() when
// they run instead of keeping a pointer, because the document may differ by then; null means there
// is nothing to edit, and they do nothing. Shortcuts and menus share these actions, so
// UpdateSelectionCommands controls both by enabling them.
void CMainFrame::AddSelectionCommands()
{
    connect(AddCommand(cmd::EditCut, tr("Cu&t"), "edit-cut", StandardKeys(QKeySequence::Cut)), &QAction::triggered,
            this, [this] {
                if (CMapEditorDoc* doc = EditableDoc())
                    clipboard::CutSelection(*doc);
            });
    connect(AddCommand(cmd::EditCopy, tr("&Copy"), "edit-copy", StandardKeys(QKeySequence::Copy)),
            &QAction::triggered, this, [this] {
                if (CMapEditorDoc* doc = EditableDoc())
                    clipboard::CopySelection(*doc);
            });
    connect(AddCommand(cmd::EditPaste, tr("&Paste"), "edit-paste", StandardKeys(QKeySequence::Paste)),
            &QAction::triggered, this, [this] { PasteClipboard(false); });
    connect(AddCommand(cmd::EditPasteHere, tr("Paste &Here"), QString(), {QKeySequence(tr("Ctrl+Shift+V"))}),
            &QAction::triggered, this, [this] { PasteClipboard(true); });
    connect(AddCommand(cmd::EditDuplicate, tr("&Duplicate"), QString(), {QKeySequence(tr("Ctrl+D"))}),
            &QAction::triggered, this, [this] {
                CMapEditorDoc* doc = EditableDoc();
                // Checked here as well as in UpdateSelectionCommands, so the handler does not
                // depend on the enabled state being up to date.
                if (!doc || doc->GetSelectedIds().empty())
                    return;
                // Two attempts in order: a linked copy when the selection is one group that
                // qualifies, and a plain copy when it does not or when the linked one is refused.
                std::string why;
                // A group copied linked (the switch on), or a placed prefab:
                // the copy shares what the original holds.
                // (One holding groups cannot be: it is copied plainly.)
                if (doc->SelectedAssembly() &&
                    (doc->GetCopiesLinked() || doc->SelectedPrefabCopy() == doc->SelectedAssembly()) &&
                    doc->DuplicateSelectedLinked(ToStdString(tr("Duplicate")), why))
                    return;
                // Drops the reason the linked attempt may have left, so the status bar shows only
                // why the plain copy failed.
                why.clear();
                // Taken by value, so the list stays as it is whatever Paste does to the selection.
                const std::vector<unsigned> originals = doc->GetSelectedIds(); // copies keep their layers
                // Copies and pastes through the map text without touching the system clipboard.
                // The null point means no place is asked for, as in a plain Paste.
                if (!doc->Paste(doc->CopySelected(), nullptr, why, ToStdString(tr("Duplicate")), &originals))
                    statusBar()->showMessage(ToCString(why), 5000);
            });
    connect(AddCommand(cmd::EditSelectAll, tr("Select &All"), QString(), StandardKeys(QKeySequence::SelectAll)),
            &QAction::triggered, this, [this] {
                if (CMapEditorDoc* doc = EditableDoc())
                    doc->SelectAll();
            });
    connect(AddCommand(cmd::EditSelectNone, tr("Select &None"), QString(), {QKeySequence(tr("Ctrl+Shift+A"))}),
            &QAction::triggered, this, [this] {
                if (CMapEditorDoc* doc = EditableDoc())
                    doc->SetSelection({});
            });
    connect(AddCommand(cmd::EditInvertSelection, tr("&Invert Selection"), QString(), {QKeySequence(tr("Ctrl+I"))}),
            &QAction::triggered, this, [this] {
                if (CMapEditorDoc* doc = EditableDoc())
                    doc->InvertSelection();
            });
    // Hide and lock, as TrenchBroom and Blender key them.
    const auto docCommand = [this](UINT id, const QString& text, const QKeySequence& key, void (CMapEditorDoc::*call)()) {
        // The method pointer is captured by value and called on the document that is editable when
        // the key is pressed.
        connect(AddCommand(id, text, QString(), {key}), &QAction::triggered, this, [this, call] {
            if (CMapEditorDoc* doc = EditableDoc())
                (doc->*call)();
        });
    };
    // A bare letter as a shortcut: Qt's text boxes claim printable keys while they edit, so typing
    // an h in one hides nothing.
    docCommand(cmd::EditHideSelection, tr("&Hide Selection"), QKeySequence(Qt::Key_H), &CMapEditorDoc::HideSelected);
    docCommand(cmd::EditHideOthers, tr("Hide &Others"), QKeySequence(tr("Shift+H")), &CMapEditorDoc::HideUnselected);
    docCommand(cmd::EditShowHidden, tr("Show Hidden &Objects"), QKeySequence(tr("Alt+H")), &CMapEditorDoc::ShowHidden);
    docCommand(cmd::EditLockSelection, tr("&Lock Selection"), QKeySequence(tr("Ctrl+L")), &CMapEditorDoc::LockSelected);
    docCommand(cmd::EditUnlockAll, tr("&Unlock All"), QKeySequence(tr("Ctrl+Shift+L")), &CMapEditorDoc::UnlockAll);
    // An empty sequence gives the command no key until the user sets one.
    docCommand(cmd::EditSelectSameKind, tr("Same &Kind"), QKeySequence(), &CMapEditorDoc::SelectSameKind);
    connect(AddCommand(cmd::EditReplaceKind, tr("&Replace Kind..."), QString(), {}), &QAction::triggered, this, [this] {
        CMapEditorDoc* doc = EditableDoc();
        if (!doc || doc->GetSelectedIds().empty())
            return;
        auto* dialog = new ReplaceKindDialog(*doc->GetWorld()->GetEdit()->GetLibrary(), [this](const std::string& key) {
            // Asks for the document again: the dialog does not block, so the one checked above may
            // no longer be the editable one when a kind is chosen.
            if (CMapEditorDoc* doc = EditableDoc())
                doc->ReplaceSelectedKind(key);
        }, this);
        // Nothing keeps the pointer, so the dialog has to delete itself on closing; the frame is
        // its parent in case it is still open at the end.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    // Groups, keyed as in TrenchBroom, Inkscape and most drawing programs.
    connect(AddCommand(cmd::EditGroup, tr("&Group"), QString(), {QKeySequence(tr("Ctrl+G"))}), &QAction::triggered,
            this, [this] {
                CMapEditorDoc* doc = EditableDoc();
                // Without a document this stays silent; the message is only for a selection that
                // GroupSelected turned down.
                if (doc && !doc->GroupSelected(ToStdString(tr("Group"))))
                    statusBar()->showMessage(tr("Nothing grouped: a linked copy holds objects, not groups"), 5000);
            });
    connect(AddCommand(cmd::EditUngroup, tr("U&ngroup"), QString(), {QKeySequence(tr("Ctrl+Shift+G"))}),
            &QAction::triggered, this, [this] {
                CMapEditorDoc* doc = EditableDoc();
                // The command is enabled for any selection, grouped or not, so this refusal is an
                // ordinary case.
                if (doc && !doc->UngroupSelected(ToStdString(tr("Ungroup"))))
                    statusBar()->showMessage(tr("No group is selected"), 3000);
            });
    connect(AddCommand(cmd::EditDuplicateLinked, tr("Duplicate &Linked"), QString(), {QKeySequence(tr("Ctrl+Alt+D"))}),
            &QAction::triggered, this, [this] {
                std::string why;
                CMapEditorDoc* doc = EditableDoc();
                // The reason comes from the document, as a linked copy can be refused on more than
                // one ground. Unlike Duplicate, there is no fall back to a plain copy.
                if (doc && !doc->DuplicateSelectedLinked(ToStdString(tr("Duplicate Linked")), why))
                    statusBar()->showMessage(ToCString(why), 5000);
            });
    QAction* linked = AddCommand(cmd::EditCopiesLinked, tr("Copies &Linked"), QString(), {});
    linked->setCheckable(true);
    // Set before toggled is connected, so restoring the switch neither writes the setting back nor
    // calls SetCopiesLinked.
    linked->setChecked(QSettings().value(QStringLiteral("Edit/CopiesLinked"), false).toBool());
    linked->setToolTip(tr("Duplicate and Shift+drag copy a whole group as a linked copy"));
    connect(linked, &QAction::toggled, this, [this](bool on) {
        // Saved even when no document is editable: the switch belongs to the user, not to one map.
        QSettings().setValue(QStringLiteral("Edit/CopiesLinked"), on);
        if (CMapEditorDoc* doc = EditableDoc())
            doc->SetCopiesLinked(on);
    });
    connect(AddCommand(cmd::EditMakeUnique, tr("Make &Unique"), QString(), {}), &QAction::triggered, this, [this] {
        CMapEditorDoc* doc = EditableDoc();
        if (doc && !doc->MakeSelectedUnique(ToStdString(tr("Make Unique"))))
            statusBar()->showMessage(tr("No linked copy is selected"), 3000);
    });
    connect(AddCommand(cmd::EditSaveAsPrefab, tr("Save Group as &Prefab..."), QString(), {}), &QAction::triggered,
            this, [this] { AskPrefabName(); });
    connect(AddCommand(cmd::EditUpdatePrefab, tr("Update Pre&fab"), QString(), {}), &QAction::triggered, this, [this] {
        std::string why;
        CMapEditorDoc* doc = EditableDoc();
        // Three outcomes: updated, refused with a reason, and no document, which says nothing.
        if (doc && doc->UpdateSelectedPrefab(why))
            statusBar()->showMessage(tr("The prefab file holds this copy now"), 3000);
        else if (doc)
            statusBar()->showMessage(ToCString(why), 5000);
    });
    // Enabled only with something selected, so that Delete reaches a tree
    // or a text box otherwise (and text boxes keep it while they edit).
    connect(AddCommand(cmd::EditDelete, tr("&Delete"), QString(), {QKeySequence(QKeySequence::Delete)}),
            &QAction::triggered, this, [this] {
                if (CMapEditorDoc* doc = EditableDoc(); doc && !doc->GetSelectedIds().empty())
                    doc->DeleteSelected();
            });
}

// Brings the enabled state in line with the selection and the clipboard. It has to run whenever
// either changes, or a shortcut stays dead or keeps a key from other widgets. Commands that make
// sense with nothing selected, such as Select All and Unlock All, are left alone.
void CMainFrame::UpdateSelectionCommands()
{
    CMapEditorDoc* doc = EditableDoc();
    const bool selected = doc && !doc->GetSelectedIds().empty();
    for (UINT id : {cmd::EditCut, cmd::EditCopy, cmd::EditDuplicate, cmd::EditDelete, cmd::EditSelectNone,
                    cmd::EditHideSelection, cmd::EditLockSelection, cmd::EditSelectSameKind, cmd::EditReplaceKind,
                    cmd::EditGroup, cmd::EditUngroup, cmd::EditDuplicateLinked, cmd::EditMakeUnique,
                    cmd::EditSaveAsPrefab})
        Command(id)->setEnabled(selected);
    // Narrower than the others: the selection must be a placed prefab, not just anything selected.
    Command(cmd::EditUpdatePrefab)->setEnabled(doc && doc->SelectedPrefabCopy());
    // Only a hint for the menu. PasteClipboard still reads the text and may refuse it.
    const bool canPaste = doc && clipboard::MayHoldMap();
    Command(cmd::EditPaste)->setEnabled(canPaste);
    Command(cmd::EditPasteHere)->setEnabled(canPaste);
}

// Opens the name prompt and returns at once; the saving happens in the handler when a name is
// accepted.
void CMainFrame::AskPrefabName()
{
    CMapEditorDoc* doc = EditableDoc();
    // 0 stands for no single selected group, whether there is no document, no selection or a mixed
    // one. GetAssembly below is called only with a nonzero number.
    const unsigned group = doc ? doc->SelectedAssembly() : 0;
    if (!group)
    {
        statusBar()->showMessage(tr("Select one group to save as a prefab"), 3000);
        return;
    }
    // Not modal: the editor goes on while the name is typed.
    auto* ask = new QInputDialog(this);
    ask->setObjectName(QStringLiteral("prefab-name"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowTitle(tr("Save Group as Prefab"));
    ask->setLabelText(tr("Prefab name (in %1):").arg(QDir::toNativeSeparators(PrefabFolder())));
    // Starts from the group's own name, so accepting it unchanged is enough.
    ask->setTextValue(ToCString(doc->Assemblies()->GetAssembly(group)->name));
    connect(ask, &QInputDialog::textValueSelected, this, [this](const QString& name) {
        std::string why;
        // Looked up again, as the document or the selection may have changed while the prompt was
        // open. SaveSelectedAsPrefab works on the selection at this moment and gives its reason in
        // why when it cannot.
        CMapEditorDoc* doc = EditableDoc();
        // A name of nothing but spaces counts as none and is dropped without a message.
        if (!doc || name.trimmed().isEmpty())
            return;
        if (doc->SaveSelectedAsPrefab(ToStdString(name.trimmed()), ToStdString(tr("Save as Prefab")), why))
            statusBar()->showMessage(tr("Saved as the prefab %1").arg(name.trimmed()), 3000);
        else
            statusBar()->showMessage(ToCString(why), 5000);
    });
    ask->open();
}

// Pastes the clipboard's map text; with here set, at a point on the ground. Each later step
// depends on the one before: a document, text of acceptable size, a point if one can be found,
// then the paste itself.
void CMainFrame::PasteClipboard(bool here)
{
    CMapEditorDoc* doc = EditableDoc();
    if (!doc)
        return;
    const QByteArray text = clipboard::MapText();
    // The limit is 268435456 bytes, and a text of exactly that size still passes. Checked before
    // the conversion to std::string below, which would copy it all.
    if (text.size() > LargestPaste)
    {
        // Shifting by 20 gives whole megabytes, rounded down: 300000000 bytes reads as 286.
        statusBar()->showMessage(tr("Nothing pasted: the clipboard holds %1 MB, more than a map's objects").arg(
                                     text.size() >> 20),
                                 5000);
        return;
    }
    plat::Vector3 ground{};
    bool atGround = false;
    if (here && m_pMapView)
    {
        // Under the cursor when it is over the 3D view, else the view's middle.
        QPoint at = m_pMapView->mapFromGlobal(QCursor::pos());
        // Happens when the command comes from a menu or a key while the mouse is elsewhere.
        if (!m_pMapView->rect().contains(at))
            at = m_pMapView->rect().center();
        // May find no point. Then atGround stays false and Paste gets null, so Paste Here acts as
        // a plain Paste instead of using the zero vector.
        atGround = World()->GetEdit()->GetManipulator()->GetRestPoint(POINT{at.x(), at.y()}, ground);
    }
    std::string why;
    if (!doc->Paste(text.toStdString(), atGround ? &ground : nullptr, why))
    {
        // The status message goes after five seconds, so the reason is logged too.
        m_context.Log(QStringLiteral("Refused paste: %1").arg(ToCString(why)));
        statusBar()->showMessage(tr("Nothing pasted: %1").arg(ToCString(why)), 5000);
    }
}
