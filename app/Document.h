#pragma once

#include <QString>
#include <functional>

#include "platform/Types.h"

// What the desktop framework's document gives the map document: a path, a
// title and the modified flag. The content belongs to the engine.
class CDocument
{
public:
    virtual ~CDocument() = default;

    virtual BOOL OnNewDocument();
    // The framework's part of opening: whether the file can be read.
    virtual BOOL OnOpenDocument(const QString& path);
    // The framework's part of saving. It writes nothing and never empties
    // the target: the engine writes the file in one piece.
    virtual BOOL OnSaveDocument(const QString& path);
    virtual void OnCloseDocument();

    void SetModifiedFlag(BOOL modified = TRUE);
    BOOL IsModified() const { return m_bModified; }
    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path);
    // "Untitled" until the map has a file, then the file's name.
    QString GetTitle() const;

    // Called whenever the title or the modified flag changes.
    std::function<void()> onTitleChanged;

private:
    void TitleChanged();

    QString m_strPathName;
    BOOL m_bModified = FALSE;
};
