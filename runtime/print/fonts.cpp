// Report faces and the installed faces that stand in for them.
#include "runtime/print/fonts.h"

#include <cmath>

namespace rt::print {

// Compares whole names from the top of the table, so "arial" gives Liberation Sans while "Arial
// Narrow" comes back as it is.
QString InstalledFace(std::string_view face) {
    const QString f = QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
    for (const auto& s : kFaceSubstitutes) {
        if (f.compare(QLatin1String(s.designed.data(), static_cast<qsizetype>(s.designed.size())),
                      Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.installed.data(),
                                       static_cast<qsizetype>(s.installed.size()));
    }
    return f;
}

QFont PaintFont(const FontSpec& spec) {
    QFont font(InstalledFace(spec.face.empty() ? std::string_view("Arial") : spec.face));
    const double points = spec.points > 0 ? spec.points : 10;
    // An inch of 72 points is 1000 units here, so 10 points become 138.9 and round to 139. At
    // least 1, because Qt takes no pixel size of zero.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 1000.0 / 72.0))));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    // Glyph outlines as designed: hinting would move text by device.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// PaintFont does not need this call, since InstalledFace has replaced the name before the font is
// built; it serves fonts made straight from a designed name.
void RegisterFaceSubstitutes() {
    for (const auto& s : kFaceSubstitutes) {
        QFont::insertSubstitution(
            QString::fromLatin1(s.designed.data(), static_cast<qsizetype>(s.designed.size())),
            QString::fromLatin1(s.installed.data(), static_cast<qsizetype>(s.installed.size())));
    }
}

} // namespace rt::print
