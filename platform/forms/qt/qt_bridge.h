// Conversions between the forms' own types and Qt's, for the platform's .cpp files only.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <string>

#include "platform/forms/font.h"
#include "platform/runtime/colour.h"

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }
inline std::string FromQString(const QString& text) { return text.toStdString(); }

inline QColor ToQColor(TColor color)
{
    const auto c = static_cast<uint32_t>(color);
    return QColor(int(c & 0xFFu), int((c >> 8) & 0xFFu), int((c >> 16) & 0xFFu));
}

// The face asked for first, then the Japanese fixed-pitch Gothic that Debian installs.
QFont ToQFont(const TFont& font);
