/*
 * Builds a QFont from a TFont, with a second family for what the named face lacks.
 */
#include "platform/forms/qt/qt_bridge.h"

#include <QStringList>

namespace {

// Debian's fonts-ipafont-gothic: fixed-pitch, with the full Japanese repertoire.
const char* const kFallbackFace = "IPAGothic";

}  // namespace

QFont ToQFont(const TFont& font)
{
    QFont qfont;
    qfont.setFamilies(QStringList{ToQString(font.Name), QString::fromLatin1(kFallbackFace)});
    qfont.setStyleHint(QFont::TypeWriter);
    // Qt accepts only positive pixel sizes; otherwise its default size stays.
    if (font.Height > 0)
        qfont.setPixelSize(font.Height);
    qfont.setBold(font.Bold);
    return qfont;
}
