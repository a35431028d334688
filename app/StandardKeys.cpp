/*
 * Looks up a command's keys in two stages: Qt's bindings for the running platform, then a fixed
 * table only when Qt has none. The two are never merged, so a single platform key is enough to
 * leave the table out.
 */
#include "app/StandardKeys.h"

#include <utility>

namespace
{

// What KDE, GNOME and Windows all bind; the first is the one menus show.
QList<QKeySequence> UsualKeys(QKeySequence::StandardKey key)
{
    // One key per command, so Save As without a platform binding gives just Ctrl+Shift+S. A
    // command not listed here gives an empty list, which callers must accept.
    static const std::pair<QKeySequence::StandardKey, const char*> usual[] = {
        {QKeySequence::New, "Ctrl+N"},          {QKeySequence::Open, "Ctrl+O"},
        {QKeySequence::Save, "Ctrl+S"},         {QKeySequence::SaveAs, "Ctrl+Shift+S"},
        {QKeySequence::Close, "Ctrl+W"},        {QKeySequence::Quit, "Ctrl+Q"},
        {QKeySequence::Cut, "Ctrl+X"},          {QKeySequence::Copy, "Ctrl+C"},
        {QKeySequence::Paste, "Ctrl+V"},        {QKeySequence::Undo, "Ctrl+Z"},
        {QKeySequence::Redo, "Ctrl+Shift+Z"},   {QKeySequence::SelectAll, "Ctrl+A"},
        {QKeySequence::Delete, "Del"},          {QKeySequence::Print, "Ctrl+P"},
        {QKeySequence::Find, "Ctrl+F"},         {QKeySequence::Preferences, "Ctrl+,"},
    };
    for (const auto& [standard, keys] : usual)
        if (standard == key)
            return {QKeySequence(QString::fromLatin1(keys), QKeySequence::PortableText)};
    return {};
}

} // namespace

QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    return keys.isEmpty() ? UsualKeys(key) : keys;
}
