/*
 * Stores a camera placement in the settings as a list of seven strings and reads it back. Both
 * directions use the same key and the same order of values, so a change to one needs the same
 * change in the other.
 */
#include "app/CameraMemory.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include "app/MapEditorApp.h"
#include "engine/Engine.h"

namespace
{

// Paths hold slashes, which settings keys take as groups: the key is the
// path's bytes in URL-safe base64.
QString KeyOf(const QString& mapPath)
{
    const QByteArray path = QFileInfo(mapPath).absoluteFilePath().toUtf8();
    return QStringLiteral("Cameras/") +
           QString::fromLatin1(path.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

void RememberCamera(const QString& mapPath)
{
    if (mapPath.isEmpty() || !theApp.m_pWorld)
        return;
    const vel::game::ICamera::Placement v = theApp.m_pWorld->GetCamera()->GetPlacement();
    QStringList values{QString::number(v.mode)};
    // Nine significant digits are enough for a float to come back exactly.
    for (float f : {v.target[0], v.target[1], v.target[2], v.distance, v.yaw, v.pitch})
        values << QString::number(static_cast<double>(f), 'g', 9);
    QSettings().setValue(KeyOf(mapPath), values);
}

bool RestoreCamera(const QString& mapPath)
{
    if (mapPath.isEmpty() || !theApp.m_pWorld)
        return false;
    const QStringList values = QSettings().value(KeyOf(mapPath)).toStringList();
    if (values.size() != 7)
        return false; // none kept, or not written by this editor
    vel::game::ICamera::Placement v;
    bool ok = true;
    v.mode = values[0].toInt(&ok);
    float* fields[] = {&v.target[0], &v.target[1], &v.target[2], &v.distance, &v.yaw, &v.pitch};
    // The mode sits at index 0, so i = 0 reads values[1] into target[0] and i = 5 reads values[6]
    // into pitch. The loop stops at the first value that is not a number, and the camera is then
    // left alone.
    for (int i = 0; i < 6 && ok; ++i)
        *fields[i] = values[i + 1].toFloat(&ok);
    if (!ok)
        return false;
    theApp.m_pWorld->GetCamera()->SetPlacement(v);
    return true;
}
