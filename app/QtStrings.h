#pragma once

#include <QString>
#include <string>

// Narrow strings are UTF-8 everywhere, so no character of a path is lost.
inline QString ToCString(const std::string& text)
{
    return QString::fromStdString(text);
}

inline std::string ToStdString(const QString& text)
{
    return text.toStdString();
}
