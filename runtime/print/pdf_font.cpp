// One TrueType face embedded in a PDF as a CID font.
#include "runtime/print/pdf_font.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <map>

namespace rt::print {

namespace {

// Font tables are big-endian. A read past the end gives 0, so fields of a missing or short table
// read as zeros.
quint16 U16(const QByteArray& t, qsizetype at) {
    return at + 2 <= t.size() ? qFromBigEndian<quint16>(t.constData() + at) : 0;
}

qint16 I16(const QByteArray& t, qsizetype at) {
    return static_cast<qint16>(U16(t, at));
}

quint32 U32(const QByteArray& t, qsizetype at) {
    return at + 4 <= t.size() ? qFromBigEndian<quint32>(t.constData() + at) : 0;
}

// Unlike the readers, the two writers check no bounds: the array must already be large enough.
void PutU16(QByteArray& t, qsizetype at, quint16 v) {
    qToBigEndian<quint16>(v, t.data() + at);
}

void PutU32(QByteArray& t, qsizetype at, quint32 v) {
    qToBigEndian<quint32>(v, t.data() + at);
}

// Sums the data as big-endian 32-bit words, wrapping on overflow. A short last word is filled with
// zero bytes, matching the padding Subset adds: 01 02 03 04 05 gives 01020304 + 05000000 =
// 06020304.
quint32 CheckSum(const QByteArray& data) {
    quint32 sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4) {
        quint32 word = 0;
        for (qsizetype k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < data.size() ? static_cast<quint8>(data[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// A PostScript-safe face name: letters and digits of the family and style.
std::string FaceName(const QRawFont& raw) {
    std::string out;
    for (QChar c : raw.familyName() + QLatin1Char('-') + raw.styleName()) {
        // isLetterOrNumber also accepts letters beyond ASCII, hence the range test. Spaces drop
        // out: "My Face" and "Bold" give MyFace-Bold.
        if (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-')))
            out += static_cast<char>(c.unicode());
    }
    return out.empty() ? std::string("Font") : out;
}

std::string Hex4(unsigned v) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15], digits[v & 15]};
}

// The UTF-16 code units of `c` in hex, for the ToUnicode map.
std::string Utf16Hex(char32_t c) {
    if (c < 0x10000)
        return Hex4(c);
    // Beyond U+FFFF a surrogate pair is needed: U+1F600 leaves F600, whose upper bits give D83D
    // and lower ten bits DE00.
    const char32_t v = c - 0x10000;
    return Hex4(0xD800 + (v >> 10)) + Hex4(0xDC00 + (v & 0x3FF));
}

} // namespace

std::unique_ptr<PdfFont> PdfFont::Make(const QRawFont& raw, PdfFile& file, std::string name) {
    if (!raw.isValid())
        return nullptr;
    std::unique_ptr<PdfFont> f(new PdfFont);
    f->raw_ = raw;
    f->name_ = std::move(name);
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray maxp = raw.fontTable("maxp");
    const QByteArray hmtx = raw.fontTable("hmtx");
    f->loca_ = raw.fontTable("loca");
    f->glyf_ = raw.fontTable("glyf");
    // These sizes cover the fixed fields read from the three tables here and in Write and Subset.
    // A face without loca and glyf has no TrueType outlines to embed.
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || f->loca_.isEmpty() ||
        f->glyf_.isEmpty())
        return nullptr;
    // The lower bound keeps the scaling in Write from dividing by zero.
    f->unitsPerEm_ = std::max<int>(16, U16(head, 18));
    f->longLoca_ = I16(head, 50) != 0;
    f->glyphCount_ = U16(maxp, 4);
    // hmtx has full 4-byte records only for this many glyphs; in the format, later glyphs share
    // the last advance.
    const int metrics = std::min<int>(U16(hhea, 34), f->glyphCount_);
    if (metrics <= 0 || hmtx.size() < metrics * 4)
        return nullptr;
    f->advances_.resize(static_cast<size_t>(metrics));
    for (int g = 0; g < metrics; ++g)
        f->advances_[static_cast<size_t>(g)] = U16(hmtx, g * 4);
    // 0 marks a glyph not drawn so far; in bmp_ below, -1 marks a character not looked up so far.
    f->text_.assign(static_cast<size_t>(f->glyphCount_), 0);
    f->bmp_.assign(0x10000, -1);
    f->ReadKerning(raw.fontTable("kern"));
    // Reserved last, so that a face refused above leaves no number behind that is never written.
    f->object_ = file.Reserve();
    return f;
}

void PdfFont::ReadKerning(const QByteArray& kern) {
    // The horizontal pair lists (format 0) of the classic table: the pairs
    // the text layout kerns with for these faces, so that the file measures
    // as the screen does.
    kernsLeft_.assign(static_cast<size_t>(glyphCount_), false);
    const int tables = U16(kern, 0) == 0 ? U16(kern, 2) : 0;
    qsizetype at = 4;
    for (int t = 0; t < tables && at + 6 <= kern.size(); ++t) {
        const quint16 length = U16(kern, at + 2);
        const quint16 coverage = U16(kern, at + 4);
        // The high byte is the format. Of the low three bits only "horizontal" may be set, so
        // lists of minimum values or cross-stream shifts are passed over: 0x0001 is read, 0x0003
        // is not.
        if ((coverage >> 8) == 0 && (coverage & 0x07) == 0x01) {
            const int pairs = U16(kern, at + 6);
            for (int i = 0; i < pairs; ++i) {
                // Pairs start after the 6-byte subtable header and 8 bytes of count and search
                // fields; each takes 6 bytes.
                const qsizetype p = at + 14 + i * 6;
                if (p + 6 > kern.size())
                    break;
                const quint16 left = U16(kern, p);
                // The left glyph fills the upper half of the key: 36 before 57 is 0x00240039. When
                // a pair occurs again, the later value replaces the earlier.
                kerns_[(static_cast<quint32>(left) << 16) | U16(kern, p + 2)] = I16(kern, p + 4);
                if (left < kernsLeft_.size())
                    kernsLeft_[left] = true;
            }
        }
        // A length smaller than the header cannot be right, and a length of 0 would read the same
        // subtable again.
        if (length < 6)
            break;
        at += length;
    }
}

quint16 PdfFont::Glyph(char32_t c) {
    if (c < 0x10000) {
        // A reference into the cache, so the result is stored as it is found. A failed lookup is
        // stored as glyph 0 and the font is not asked again.
        qint32& g = bmp_[c];
        if (g < 0) {
            const QChar ch(static_cast<char16_t>(c));
            quint32 index = 0;
            int count = 1;
            g = raw_.glyphIndexesForChars(&ch, 1, &index, &count) && count == 1 &&
                        index < static_cast<quint32>(glyphCount_)
                    ? static_cast<qint32>(index)
                    : 0;
        }
        return static_cast<quint16>(g);
    }
    auto [it, added] = astral_.try_emplace(c, 0);
    if (added) {
        const QList<quint32> glyphs =
            raw_.glyphIndexesForString(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
        if (!glyphs.isEmpty() && glyphs.front() < static_cast<quint32>(glyphCount_))
            it->second = static_cast<quint16>(glyphs.front());
    }
    return it->second;
}

// Builds a smaller TrueType file in which glyphs keep their numbers: an unwanted glyph becomes
// empty instead of being removed. Thus hmtx can be copied unchanged, and the glyph numbers in the
// page text and inside composite glyphs stay valid.
QByteArray PdfFont::Subset(const std::vector<bool>& wanted) const {
    auto where = [&](int g) -> std::pair<quint32, quint32> {
        // Short offsets are stored halved: entries 100 and 130 mean bytes 200 to 260. A reversed
        // range, or one past the table's end, counts as an empty glyph.
        const quint32 a = longLoca_ ? U32(loca_, g * 4) : 2u * U16(loca_, g * 2);
        const quint32 b = longLoca_ ? U32(loca_, (g + 1) * 4) : 2u * U16(loca_, (g + 1) * 2);
        if (b < a || b > static_cast<quint32>(glyf_.size()))
            return {0, 0};
        return {a, b};
    };
    // Composite glyphs draw other glyphs: keep those too.
    std::vector<bool> keep = wanted;
    // A glyph enters this list at the start or when its keep flag turns true, so once at most;
    // composites that refer to each other cannot loop forever.
    std::vector<int> todo;
    for (int g = 0; g < glyphCount_; ++g) {
        if (keep[static_cast<size_t>(g)])
            todo.push_back(g);
    }
    while (!todo.empty()) {
        const int g = todo.back();
        todo.pop_back();
        auto [a, b] = where(g);
        // The glyph header takes 10 bytes and opens with the contour count, which is negative only
        // for a composite.
        if (b - a < 10 || I16(glyf_, a) >= 0)
            continue;
        qsizetype at = a + 10;
        for (;;) {
            const quint16 flags = U16(glyf_, at);
            const quint16 part = U16(glyf_, at + 2);
            if (part < glyphCount_ && !keep[part]) {
                keep[part] = true;
                todo.push_back(part);
            }
            // Steps over flags and glyph number, then two arguments as words or bytes, then a
            // scale of 2, 4 or 8 bytes if there is one. Flags 0x0021 advance by 8 and announce
            // another part.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            // The second test ends the walk at the glyph's end even if the flag for more parts is
            // still set.
            if (!(flags & 0x0020) || at >= b)
                break;
        }
    }
    QByteArray glyf, loca;
    // One entry more than glyphs, because a glyph ends where the next begins. A dropped glyph has
    // the same offset as its successor and so no length.
    loca.resize((glyphCount_ + 1) * 4);
    for (int g = 0; g < glyphCount_; ++g) {
        PutU32(loca, g * 4, static_cast<quint32>(glyf.size()));
        if (!keep[static_cast<size_t>(g)])
            continue;
        auto [a, b] = where(g);
        glyf.append(glyf_.constData() + a, b - a);
        while (glyf.size() % 4)
            glyf.append('\0');
    }
    PutU32(loca, glyphCount_ * 4, static_cast<quint32>(glyf.size()));

    std::map<QByteArray, QByteArray> tables; // sorted by tag, as the directory wants
    for (const char* tag : {"head", "hhea", "maxp", "hmtx", "cvt ", "fpgm", "prep", "OS/2"}) {
        QByteArray t = raw_.fontTable(tag);
        if (!t.isEmpty())
            tables[tag] = t;
    }
    tables["glyf"] = glyf;
    tables["loca"] = loca;
    QByteArray& head = tables["head"];
    // Must be zero before any checksum is taken, as both the table's sum and the whole file's are
    // defined that way.
    PutU32(head, 8, 0);  // checkSumAdjustment, set below
    PutU16(head, 50, 1); // long loca offsets

    const int n = static_cast<int>(tables.size());
    // The largest power of two not above n, for the directory's search fields: ten tables give 8
    // and 3, written as 128, 3 and 32.
    int power = 1, log = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log;
    }
    QByteArray out(12 + 16 * n, '\0');
    PutU32(out, 0, 0x00010000);
    PutU16(out, 4, static_cast<quint16>(n));
    PutU16(out, 6, static_cast<quint16>(power * 16));
    PutU16(out, 8, static_cast<quint16>(log));
    PutU16(out, 10, static_cast<quint16>(n * 16 - power * 16));
    qsizetype headAt = 0;
    int i = 0;
    for (const auto& [tag, data] : tables) {
        // The records were allocated ahead, so each table's offset is simply the current size of
        // `out`: 172 for the first of ten tables.
        const qsizetype rec = 12 + 16 * i++;
        std::copy(tag.begin(), tag.end(), out.begin() + rec);
        PutU32(out, rec + 4, CheckSum(data));
        PutU32(out, rec + 8, static_cast<quint32>(out.size()));
        PutU32(out, rec + 12, static_cast<quint32>(data.size()));
        if (tag == "head")
            headAt = out.size();
        out.append(data);
        while (out.size() % 4)
            out.append('\0');
    }
    // Comes last, when all bytes are in place; it makes the finished file sum to 0xB1B0AFBA.
    PutU32(out, headAt + 8, 0xB1B0AFBAu - CheckSum(out));
    return out;
}

// The first text given for a glyph stays and later ones are ignored. A glyph used without text is
// marked kSeveral with no entry in several_: it is embedded with its width but left out of
// ToUnicode.
void PdfFont::Use(quint16 glyph, std::u32string_view text) {
    if (glyph >= text_.size() || text_[glyph] != 0)
        return;
    // A character equal to the marker itself has to go through several_, or it would be mistaken
    // for the marker.
    if (text.size() == 1 && text[0] != kSeveral) {
        text_[glyph] = text[0];
        return;
    }
    text_[glyph] = kSeveral;
    if (!text.empty())
        several_.emplace(glyph, text);
}

void PdfFont::Write(PdfFile& file) const {
    // A face tried as a fallback and never drawn from: its number stays empty.
    if (std::all_of(text_.begin(), text_.end(), [](char32_t c) { return c == 0; })) {
        // The number was reserved in Make, and a reserved number never written would make the
        // whole file incomplete.
        file.BeginObject(object_);
        file.Write("null");
        file.EndObject();
        return;
    }
    // Reserved together because the objects name each other before they are written. Use must be
    // finished by now: a glyph added later would be missing from the widths and the subset.
    const int cidFont = file.Reserve();
    const int descriptor = file.Reserve();
    const int program = file.Reserve();
    const int toUnicode = file.Reserve();
    // A subset's name starts with a tag of six capitals, its own in the file.
    std::string face = "TDP";
    // The object number in base 26, lowest digit first: object 30 gives E, B, A and so the tag
    // TDPEBA.
    for (int v = object_, i = 0; i < 3; ++i, v /= 26)
        face += static_cast<char>('A' + v % 26);
    face += "+" + FaceName(raw_);
    // Font units to thousandths of an em, the unit of PDF widths: 1229 of 2048 becomes 600.
    auto units = [&](double v) { return static_cast<long>(std::lround(v * 1000.0 / unitsPerEm_)); };

    std::vector<bool> used(static_cast<size_t>(glyphCount_));
    for (size_t g = 0; g < used.size(); ++g)
        used[g] = text_[g] != 0;
    // Glyph 0 is the one shown for missing characters, and a TrueType font is expected to have it.
    // Make ensured that there is at least one glyph.
    used[0] = true;

    std::string s = "<</Type/Font/Subtype/Type0/BaseFont/" + face +
                    "/Encoding/Identity-H/DescendantFonts[" + std::to_string(cidFont) +
                    " 0 R]/ToUnicode " + std::to_string(toUnicode) + " 0 R>>";
    file.BeginObject(object_);
    file.Write(s);
    file.EndObject();

    // Widths: runs of consecutive glyphs, "first [w w ...]".
    s = "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + face +
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " +
        std::to_string(descriptor) + " 0 R/CIDToGIDMap/Identity/W[";
    // Glyphs 0, 3 and 4 with widths 500, 600 and 610 give 0[500]3[600 610]. The closing bracket
    // overwrites the space after the last width.
    for (size_t g = 0; g < used.size();) {
        if (!used[g]) {
            ++g;
            continue;
        }
        s += std::to_string(g) + "[";
        for (; g < used.size() && used[g]; ++g)
            s += std::to_string(units(Advance(static_cast<quint16>(g)))) + " ";
        s.back() = ']';
    }
    s += "]>>";
    file.BeginObject(cidFont);
    file.Write(s);
    file.EndObject();

    const QByteArray head = raw_.fontTable("head");
    const QByteArray hhea = raw_.fontTable("hhea");
    const QByteArray os2 = raw_.fontTable("OS/2");
    const QByteArray post = raw_.fontTable("post");
    const int ascent = I16(hhea, 4), descent = I16(hhea, 6);
    // Older, shorter OS/2 tables end before the capital height, so the ascent stands in.
    const int capHeight = os2.size() >= 90 ? I16(os2, 88) : ascent;
    // A 16.16 fixed-point number: 0xFFF40000 is -12 degrees. Without a post table the face counts
    // as upright and proportional.
    const double italic = static_cast<qint32>(U32(post, 4)) / 65536.0;
    const bool fixed = U32(post, 12) != 0;
    // 1 is fixed pitch, 4 symbolic, 64 italic. Symbolic is always set, as the codes are glyph
    // numbers and not a standard Latin encoding.
    const int flags = (fixed ? 1 : 0) | 4 | (italic != 0 ? 64 : 0);
    s = "<</Type/FontDescriptor/FontName/" + face + "/Flags " + std::to_string(flags) +
        "/FontBBox[" + std::to_string(units(I16(head, 36))) + " " +
        std::to_string(units(I16(head, 38))) + " " + std::to_string(units(I16(head, 40))) + " " +
        std::to_string(units(I16(head, 42))) + "]/ItalicAngle ";
    AppendNumber(s, italic);
    s += "/Ascent " + std::to_string(units(ascent)) + "/Descent " + std::to_string(units(descent)) +
         "/CapHeight " + std::to_string(units(capHeight)) + "/StemV 80/FontFile2 " +
         std::to_string(program) + " 0 R>>";
    file.BeginObject(descriptor);
    file.Write(s);
    file.EndObject();

    const QByteArray subset = Subset(used);
    // /Length1 is the size before deflating; WriteStream adds the deflated /Length itself.
    file.WriteStream(program, "/Length1 " + std::to_string(subset.size()),
                     std::string_view(subset.constData(), static_cast<size_t>(subset.size())));

    std::string cmap = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                       "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    // Collected first because each block opens with its count and may hold 100 entries at most:
    // 250 pairs make blocks of 100, 100 and 50.
    std::vector<std::string> pairs;
    for (size_t g = 0; g < text_.size(); ++g) {
        if (text_[g] == 0)
            continue;
        std::string units;
        if (text_[g] != kSeveral) {
            units = Utf16Hex(text_[g]);
        } else if (auto it = several_.find(static_cast<quint16>(g)); it != several_.end()) {
            // A glyph standing for several characters maps to all of them in order: glyph 5 for
            // "fi" gives <0005><00660069>.
            for (char32_t c : it->second)
                units += Utf16Hex(c);
        }
        if (!units.empty())
            pairs.push_back("<" + Hex4(static_cast<unsigned>(g)) + "><" + units + ">\n");
    }
    for (size_t at = 0; at < pairs.size(); at += 100) {
        const size_t end = std::min(pairs.size(), at + 100);
        cmap += std::to_string(end - at) + " beginbfchar\n";
        for (size_t k = at; k < end; ++k)
            cmap += pairs[k];
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    file.WriteStream(toUnicode, {}, cmap);
}

} // namespace rt::print
