/*
 * Turns text from the settings or the environment into an int within its range. Both readers deal
 * with an unset value themselves, without a log line, and hand the rest to one shared clamp, which
 * does the logging.
 */
#include "app/SettingValues.h"

#include <QSettings>
#include <algorithm>
#include <QString>
#include <QVariant>

#include "app/MapEditorApp.h"

namespace settings
{

namespace
{

int Clamped(const QString& text, const IntSetting& s, const char* where)
{
    bool whole = false;
    // Parsed as 64 bits, so a number too big for int is still clamped: "5000000000" for
    // History/limit gives 100000, not the fallback of 1000.
    const qlonglong value = text.trimmed().toLongLong(&whole);
    int result = s.fallback;
    if (whole)
        result = static_cast<int>(std::clamp<qlonglong>(value, s.min, s.max));
    if (!whole || result != value)
        CMapEditorApp::LogLine(QStringLiteral("Warning: %1 %2 is \"%3\", not a whole number from %4 to %5: %6 is used")
                                   .arg(QString::fromLatin1(where), QString::fromLatin1(s.key), text.left(40))
                                   .arg(s.min)
                                   .arg(s.max)
                                   .arg(result));
    return result;
}

} // namespace

int ReadInt(const IntSetting& setting)
{
    const QVariant value = QSettings().value(QString::fromLatin1(setting.key));
    if (!value.isValid())
        return setting.fallback;
    return Clamped(value.toString(), setting, "the setting");
}

int ReadEnvironmentInt(const IntSetting& variable)
{
    if (!IsSet(variable))
        return variable.fallback;
    return Clamped(QString::fromLocal8Bit(qgetenv(variable.key)), variable, "the environment variable");
}

bool IsSet(const IntSetting& variable)
{
    // A variable set to an empty string counts as unset here.
    return !qEnvironmentVariableIsEmpty(variable.key);
}

} // namespace settings
