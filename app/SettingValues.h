#pragma once

// Whole numbers the editor reads from its settings and its environment,
// with their ranges, in one place: every such value is brought into range
// before it is used, and a value that was not is named in the log.
namespace settings
{

struct IntSetting
{
    const char* key;
    int fallback; // unset, or not a whole number
    int min, max;
};

inline constexpr IntSetting AutosaveMinutes{"Autosave/minutes", 1, 0, 240};
inline constexpr IntSetting HistoryLimit{"History/limit", 1000, 1, 100000};
// Tests and benchmarks: autosave every N seconds instead (up to a day).
inline constexpr IntSetting AutosaveSecondsVariable{"VEL_AUTOSAVE_SECONDS", 0, 0, 86400};

// The setting's value in its range: not a whole number gives the fallback,
// beyond the range the nearest bound; either is logged once per read.
int ReadInt(const IntSetting& setting);
// An environment variable the same way; unset gives the fallback.
int ReadEnvironmentInt(const IntSetting& variable);
// True when the variable is set (to anything).
bool IsSet(const IntSetting& variable);

} // namespace settings
