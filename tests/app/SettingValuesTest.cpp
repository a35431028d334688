// Numbers from the settings file and the environment are brought into
// their range before use, and the log says when one was not.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "app/SettingValues.h"
#include "foundation/Log.h"

namespace
{

// Writes raw strings into a settings file in a temporary folder, reads each back through the
// settings reader and counts the log lines it causes. The listener appends to a local vector that
// is cleared before each read, so a count belongs to one value. An environment variable then goes
// through the same kind of check.
TEST(SettingValues, OutOfRangeValuesAreClampedAndLogged)
{
    QTemporaryDir dir;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    std::vector<std::string> lines;
    zep::appLog.SetListener([&](const std::string& line) { lines.push_back(line); });
    struct Case
    {
        const char* stored;
        int expected;
        bool logged;
    };
    // 40000 minutes once overflowed the milliseconds of the timer.
    const Case cases[] = {{"5", 5, false},     {"40000", 240, true}, {"-3", 0, true},
                          {"ten", 1, true},    {"1.5", 1, true},     {"99999999999999999999", 1, true}};
    for (const Case& c : cases)
    {
        QSettings().setValue(settings::AutosaveMinutes.key, QString::fromLatin1(c.stored));
        lines.clear();
        EXPECT_EQ(settings::ReadInt(settings::AutosaveMinutes), c.expected) << c.stored;
        EXPECT_EQ(lines.size(), c.logged ? 1u : 0u) << c.stored;
        // The expectation above does not stop the test, so an empty list must be ruled out before
        // its first line is read.
        if (c.logged && !lines.empty())
        {
            EXPECT_NE(lines[0].find("Autosave/minutes"), std::string::npos) << lines[0];
        }
    }
    QSettings().remove(settings::AutosaveMinutes.key);
    EXPECT_EQ(settings::ReadInt(settings::AutosaveMinutes), settings::AutosaveMinutes.fallback);

    qputenv("VEL_AUTOSAVE_SECONDS", "4000000");
    EXPECT_EQ(settings::ReadEnvironmentInt(settings::AutosaveSecondsVariable), 86400);
    qunsetenv("VEL_AUTOSAVE_SECONDS");
    EXPECT_FALSE(settings::IsSet(settings::AutosaveSecondsVariable));
    // The listener refers to the local vector, so it has to go before that does.
    zep::appLog.SetListener({});
}

} // namespace
