// Internal to runtime/print: its own sources (and their tests) include it, no other library.
// One TrueType face embedded in a PDF as an Identity-H CID font: texts go
// out as glyph ids, and the font carries the widths and a ToUnicode map so
// that its texts can still be searched and copied. Only the glyphs a file
// used are embedded, written when the file closes.
#pragma once

#include "runtime/print/pdf_file.h"

#include <QRawFont>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rt::print {

class PdfFont {
public:
    // nullptr when the face has no TrueType outlines to embed. The font's
    // object is numbered in `file`; `name` is its resource name on pages.
    static std::unique_ptr<PdfFont> Make(const QRawFont& raw, PdfFile& file, std::string name);

    const QRawFont& Raw() const { return raw_; }
    int Object() const { return object_; }
    const std::string& Name() const { return name_; }
    int UnitsPerEm() const { return unitsPerEm_; }

    // The glyph that draws `c`; 0 when the face has none.
    quint16 Glyph(char32_t c);
    // How far `glyph` moves the pen, in font units (UnitsPerEm to the em).
    int Advance(quint16 glyph) const {
        return advances_.empty() ? 0 : advances_[std::min<size_t>(glyph, advances_.size() - 1)];
    }
    // The face's kerning between two glyphs, in font units (negative: closer).
    int Kern(quint16 left, quint16 right) const {
        if (left >= kernsLeft_.size() || !kernsLeft_[left])
            return 0;
        auto it = kerns_.find((static_cast<quint32>(left) << 16) | right);
        return it == kerns_.end() ? 0 : it->second;
    }
    // Marks `glyph` as written for `c` (its width, its text, its outline).
    void Use(quint16 glyph, char32_t c) {
        if (glyph < text_.size() && text_[glyph] == 0)
            text_[glyph] = c;
    }
    // The same for a shaped glyph, which may stand for several characters
    // (a ligature) or for none known.
    void Use(quint16 glyph, std::u32string_view text);

    // Writes the font's objects; called once, when the file closes.
    void Write(PdfFile& file) const;

private:
    PdfFont() = default;
    QByteArray Subset(const std::vector<bool>& keep) const;
    void ReadKerning(const QByteArray& kern);

    QRawFont raw_;
    int object_ = 0;
    std::string name_;
    int unitsPerEm_ = 1000;
    int glyphCount_ = 0;
    bool longLoca_ = false;
    QByteArray loca_, glyf_;
    std::vector<quint16> advances_; // per glyph
    std::vector<char32_t> text_;    // per glyph: the character written, 0 = unused
    // Glyphs whose text_ is kSeveral: their characters, when known.
    static constexpr char32_t kSeveral = 0xFFFFFFFF;
    std::unordered_map<quint16, std::u32string> several_;
    std::vector<qint32> bmp_; // per BMP character: glyph, -1 = not looked up
    std::unordered_map<char32_t, quint16> astral_;
    std::unordered_map<quint32, qint16> kerns_; // by left << 16 | right
    std::vector<bool> kernsLeft_;               // per glyph: leads a kerning pair
};

} // namespace rt::print
