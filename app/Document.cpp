/*
 * Keeps a document's path and modified flag and calls one listener when the title may have
 * changed. The virtual methods are only the base part and never touch map content.
 */
#include "app/Document.h"

#include <QCoreApplication>
#include <QFileInfo>

BOOL CDocument::OnNewDocument()
{
    SetPathName(QString());
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

BOOL CDocument::OnSaveDocument(const QString&)
{
    return TRUE;
}

void CDocument::OnCloseDocument()
{
}

void CDocument::SetModifiedFlag(BOOL modified)
{
    // Any nonzero value is stored as TRUE, so going from 1 to 2 is no change and the listener
    // stays quiet.
    const BOOL was = m_bModified;
    m_bModified = modified ? TRUE : FALSE;
    if (was != m_bModified)
        TitleChanged();
}

void CDocument::SetPathName(const QString& path)
{
    m_strPathName = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    TitleChanged();
}

QString CDocument::GetTitle() const
{
    return m_strPathName.isEmpty() ? QCoreApplication::translate("CDocument", "Untitled") : QFileInfo(m_strPathName).fileName();
}

void CDocument::TitleChanged()
{
    if (onTitleChanged)
        onTitleChanged();
}
