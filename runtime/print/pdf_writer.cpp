// Display-list pages written straight into a PDF file.
#include "runtime/print/pdf_writer.h"

#include "runtime/print/fonts.h"
#include "runtime/print/pdf_font.h"
#include "runtime/print/pictures.h"
#include "runtime/print/text_measure.h"
#include "runtime/print/text_shaping.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>

namespace rt::print {

namespace {

// Turns display-list pages into PDF operators and objects. For each page, WritePage resets the
// cached graphics state, then sends each item to Text, ImageItem or the box and line code, all of
// which append to content_; the finished stream and its page object go to file_. Text is first
// laid out into runs_ by Layout or LayoutShaped, and TextAt then writes those runs, so the two
// steps must stay paired. Faces, embedded fonts and pictures are cached across pages. Open must
// come before the first page and StartClose after the last, because the fonts and the page tree
// need the whole file.
constexpr double kPointsPerMil = 72.0 / 1000.0;

const FontSpec kDefaultFont{"Arial", 10};

// The next character of UTF-8 `text` from `at`; a broken sequence reads as
// one replacement character.
char32_t NextChar(std::string_view text, size_t& at) {
    // The caller must make sure that `at` is inside the text; at least one byte is consumed, so a
    // loop over the text always ends.
    const auto b = static_cast<unsigned char>(text[at++]);
    if (b < 0x80)
        return b;
    // The lead byte tells how many bytes follow. A stray continuation byte (0x80 to 0xBF) gets -1
    // and becomes a replacement character by itself.
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (more < 0 || b >= 0xF8)
        return 0xFFFD;
    // The shift leaves just the payload bits of the lead byte. For E2 82 AC, `more` is 2 and the
    // mask 0x0F, so c goes 0x2, 0x82, 0x20AC.
    char32_t c = b & (0x3F >> more);
    for (; more > 0; --more) {
        // The byte that breaks the sequence is not consumed, so the next call reads it as the
        // start of a character of its own.
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    return c;
}

// Identity-H reads two bytes per glyph, so the leading zeros must stay: glyph 42 is written as
// 002A. Bits above the lowest 16 are dropped.
void AppendHex4(std::string& out, unsigned v) {
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(v >> 12) & 15];
    out += digits[(v >> 8) & 15];
    out += digits[(v >> 4) & 15];
    out += digits[v & 15];
}

// Writes red, green and blue as the three operands of rg or RG, each from 0 to 1 and followed by a
// space: 0xFF8000 gives "1 .502 0 ".
void AppendColor(std::string& out, Rgb rgb) {
    for (int shift : {16, 8, 0}) {
        const unsigned v = (rgb >> shift) & 0xFF;
        if (v == 0 || v == 255) {
            out += v ? "1 " : "0 ";
            continue;
        }
        // Here v is 1 to 254, so the text runs from "0.004 " to "0.996 ": it starts with a zero
        // that can be cut off and fits the buffer with its terminator.
        char buf[8];
        std::snprintf(buf, sizeof buf, "%.3f ", v / 255.0);
        out += buf + 1; // without the leading zero
    }
}

void AppendRect(std::string& out, double x, double y, double w, double h) {
    AppendNumber(out, x);
    out += ' ';
    AppendNumber(out, y);
    out += ' ';
    AppendNumber(out, w);
    out += ' ';
    AppendNumber(out, h);
    out += " re";
}

// The Arabic presentation forms (joined and ligated letters) by each letter
// they draw: a shaped glyph is one of these forms, and its characters are
// the form's decomposition.
const std::unordered_map<char32_t, std::vector<char16_t>>& JoinedForms() {
    // Built on the first call and kept, as it walks two whole Unicode blocks.
    static const auto table = [] {
        std::unordered_map<char32_t, std::vector<char16_t>> t;
        for (auto [first, last] : {std::pair{0xFB50, 0xFDFF}, std::pair{0xFE70, 0xFEFF}}) {
            for (char16_t p = first; p <= last; ++p) {
                switch (QChar::decompositionTag(p)) {
                case QChar::Initial:
                case QChar::Medial:
                case QChar::Final:
                case QChar::Isolated:
                    // A ligature is listed under each of its letters: U+FEFB decomposes to U+0644
                    // U+0627 and is found from either one.
                    for (char32_t c : QChar::decomposition(p).toUcs4())
                        t[c].push_back(p);
                    break;
                default:
                    break;
                }
            }
        }
        return t;
    }();
    return table;
}

// What each glyph `font` may draw for `chars` stands for: the characters
// themselves and their joined forms.
std::unordered_map<quint16, std::u32string> Meanings(PdfFont& font, const std::u32string& chars) {
    std::unordered_map<quint16, std::u32string> out;
    const auto& forms = JoinedForms();
    for (char32_t c : chars) {
        // The first meaning given to a glyph stays, since try_emplace does not overwrite. For each
        // character its plain glyph is entered before its joined forms, so a face that draws both
        // with one glyph keeps the plain character.
        if (const quint16 g = font.Glyph(c))
            out.try_emplace(g, 1, c);
        const auto it = forms.find(c);
        if (it == forms.end())
            continue;
        for (char16_t p : it->second) {
            if (const quint16 g = font.Glyph(p))
                out.try_emplace(g, QChar::decomposition(p).toStdU32String());
        }
    }
    return out;
}

// The size is left out on purpose: one embedded font serves all sizes of a face, and the size is
// set with Tf on the page.
QString FaceKey(const QRawFont& raw) {
    return raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|') +
           QString::number(raw.weight()) + QLatin1Char('|') + QString::number(raw.style());
}

} // namespace

// One font spec made ready for drawing: its metrics in page units and the embedded font behind it.
// `primary` is null when the face cannot be embedded, and `fallback` also remembers, as null, the
// characters for which no other face was found.
struct PdfWriter::Face {
    FontSpec spec;
    QFont font;
    PdfFont* primary = nullptr;
    double size = 0; // the em, in 1/1000 inch
    double ascent = 0;
    double underline = 0, strikeOut = 0, lineWidth = 0; // from the baseline, down
    std::unordered_map<char32_t, PdfFont*> fallback;
};

// A picture already written to the file: its object number and resource name, its size in pixels
// and its resolution in dots per metre. The pixels themselves are not kept.
struct PdfWriter::Image {
    int object = 0;
    std::string name;
    int width = 0, height = 0;
    int dpmX = 0, dpmY = 0;
};

PdfWriter::PdfWriter(QString path, QString title)
    : path_(std::move(path)), title_(std::move(title)) {}

// Defined here because Face, Image and PdfFont are incomplete types in the header, and the
// unique_ptr members need them complete to delete them.
PdfWriter::~PdfWriter() = default;

// Looks at each distinct spec once, with the default font standing in for a null one. Faces that
// may later be needed for missing characters are not checked here.
bool PdfWriter::Handles(const Pages& pages) {
    std::vector<FontSpec> checked;
    for (const FontSpec* font : pages.TextFonts()) {
        const FontSpec& spec = font ? *font : kDefaultFont;
        if (std::find(checked.begin(), checked.end(), spec) != checked.end())
            continue;
        checked.push_back(spec);
        // TrueType outlines come with their index ("loca"), a small table
        // to read where the outlines themselves can run to megabytes.
        if (QRawFont::fromFont(PaintFont(spec)).fontTable("loca").isEmpty())
            return false;
    }
    return true;
}

// The list of specs is made from the pages given on the first call; later calls only work it off,
// whatever pages they pass.
bool PdfWriter::MakeNextFace(const Pages& pages) {
    if (!toMakeListed_) {
        toMakeListed_ = true;
        for (const FontSpec* font : pages.TextFonts()) {
            const FontSpec& spec = font ? *font : kDefaultFont;
            if (std::find(toMake_.begin(), toMake_.end(), spec) == toMake_.end())
                toMake_.push_back(spec);
        }
        // Faces are taken from the back, so the reversal makes them come in the order the pages
        // list them.
        std::reverse(toMake_.begin(), toMake_.end());
    }
    if (toMake_.empty())
        return false;
    const FontSpec spec = std::move(toMake_.back());
    toMake_.pop_back();
    FaceOf(&spec);
    lastSpec_ = nullptr; // `spec` goes out of scope
    return !toMake_.empty();
}

bool PdfWriter::Open() {
    if (!file_.Open(path_))
        return false;
    // These three numbers are taken now because pages name their parent while the page tree, the
    // catalog and the info object are written only in StartClose.
    catalog_ = file_.Reserve();
    pagesRoot_ = file_.Reserve();
    info_ = file_.Reserve();
    content_.reserve(1 << 16);
    return file_.Ok();
}

// Returns the one embedded font of a face, made at first request. A face that cannot be embedded
// is stored as null, so it is not tried again; it uses up no name, and the names run F1, F2 and so
// on without gaps.
PdfFont* PdfWriter::FontFor(const QRawFont& raw) {
    const QString key = FaceKey(raw);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        auto font = PdfFont::Make(raw, file_, "F" + std::to_string(fontOrder_.size() + 1));
        if (font)
            fontOrder_.push_back(font.get());
        it = fonts_.emplace(key, std::move(font)).first;
    }
    return it->second.get();
}

PdfWriter::Face& PdfWriter::FaceOf(const FontSpec* spec) {
    if (!spec)
        spec = &kDefaultFont;
    // Items of one control share their spec; others may each bring a copy.
    if (spec == lastSpec_ && lastFace_->spec == *spec)
        return *lastFace_;
    // Both ways out below set lastFace_ too, which keeps the remembered pair matched.
    lastSpec_ = spec;
    for (const auto& face : faces_) {
        if (face->spec == *spec)
            return *(lastFace_ = face.get());
    }
    auto face = std::make_unique<Face>();
    face->spec = *spec;
    face->font = PaintFont(*spec);
    face->primary = FontFor(QRawFont::fromFont(face->font));
    face->size = face->font.pixelSize();
    const QFontMetricsF metrics(face->font);
    face->ascent = metrics.ascent();
    face->underline = metrics.underlinePos();
    // The font metrics give the strike-out position as a distance above the baseline; the sign is
    // turned because offsets here count downwards.
    face->strikeOut = -metrics.strikeOutPos();
    face->lineWidth = metrics.lineWidth();
    // The vector holds pointers, so a Face& given out earlier stays valid when the vector grows.
    faces_.push_back(std::move(face));
    return *(lastFace_ = faces_.back().get());
}

// Finds another embeddable face for a character that the primary face lacks. The null entry is
// stored before the search, so a failed search is remembered as well and costs nothing the next
// time.
PdfFont* PdfWriter::FallbackFor(Face& face, char32_t c) {
    auto [it, added] = face.fallback.try_emplace(c, nullptr);
    if (!added)
        return it->second;
    auto usable = [&](PdfFont* font) { return font && font != face.primary && font->Glyph(c); };
    for (std::string_view name : kFallbackFaces) {
        QFont fallback = face.font;
        fallback.setFamily(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        const QRawFont raw = QRawFont::fromFont(fallback);
        if (raw.familyName() != fallback.family())
            continue; // not installed: the system's choice stood in
        if (PdfFont* font = FontFor(raw); usable(font))
            return it->second = font;
    }
    // Else the face the system falls back on, when it can be embedded.
    QTextLayout layout(QString::fromUcs4(&c, 1), face.font);
    // Laying out the single character makes Qt choose a face for it; the glyph runs then tell
    // which one it took.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (PdfFont* font = FontFor(run.rawFont()); usable(font))
            return it->second = font;
    }
    return nullptr;
}

// Maps characters to glyphs one by one and adds up their widths, cutting a new run wherever the
// font changes. With no primary font there are no runs and the advance is 0.
double PdfWriter::Layout(Face& face, std::string_view text) {
    runs_.clear();
    double advance = 0;
    if (!face.primary)
        return 0;
    int previous = -1; // the glyph before, in the same run
    for (size_t at = 0; at < text.size();) {
        const char32_t c = NextChar(text, at);
        // Control characters draw nothing and take no width.
        if (c < 0x20 || c == 0x7F)
            continue;
        PdfFont* font = face.primary;
        quint16 glyph = font->Glyph(c);
        if (glyph == 0) {
            if (PdfFont* other = FallbackFor(face, c)) {
                font = other;
                glyph = other->Glyph(c);
            }
        }
        // Without this mark the glyph's outline would not be embedded. If no face has the
        // character, this is glyph 0 of the primary face.
        font->Use(glyph, c);
        if (runs_.empty() || runs_.back().font != font) {
            runs_.push_back({font, advance, {}});
            // Kerning pairs belong to one font, so none is looked up across a change of font.
            previous = -1;
        }
        std::string& glyphs = runs_.back().glyphs;
        const double scale = face.size / font->UnitsPerEm();
        if (previous >= 0) {
            // With a kern of -100 at 1000 units per em and a size of 200, the array gets 100 and
            // the pen moves by -20. The brackets close and reopen the hex string that TextAt puts
            // around the run.
            if (const int kern = font->Kern(static_cast<quint16>(previous), glyph)) {
                // A TJ adjustment is in thousandths of the em, positive to the left.
                glyphs += '>';
                AppendNumber(glyphs, -kern * 1000.0 / font->UnitsPerEm());
                glyphs += '<';
                advance += kern * scale;
            }
        }
        AppendHex4(glyphs, glyph);
        advance += font->Advance(glyph) * scale;
        previous = glyph;
    }
    return advance;
}

// Takes glyphs and positions from Qt's shaping and rebuilds them as runs. The PDF moves the pen by
// the embedded widths, so a correction is written wherever the shaped position differs from that.
double PdfWriter::LayoutShaped(Face& face, std::string_view text) {
    runs_.clear();
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const ShapedText shaped = Shape(face.font, s);
    const std::u32string chars = s.toStdU32String();
    struct Placed {
        PdfFont* font;
        quint16 glyph;
        double x, y;
    };
    std::vector<Placed> placed;
    for (const QGlyphRun& run : shaped.runs) {
        PdfFont* font = FontFor(run.rawFont());
        if (!font)
            continue; // a face that cannot be embedded: its glyphs are left out
        auto meanings = Meanings(*font, chars);
        // Readers share a ligature's width among its characters from left
        // to right: in a right-to-left run they stand right to left.
        if (run.isRightToLeft()) {
            for (auto& [glyph, meaning] : meanings)
                std::reverse(meaning.begin(), meaning.end());
        }
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> at = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i) {
            const auto glyph = static_cast<quint16>(glyphs[i]);
            const auto meaning = meanings.find(glyph);
            font->Use(glyph, meaning == meanings.end() ? std::u32string_view()
                                                       : std::u32string_view(meaning->second));
            // Positions count from the top of the line; taking off the ascent leaves the offset
            // from the baseline, 0 for a glyph standing on it.
            placed.push_back({font, glyph, at[i].x(), at[i].y() - face.ascent});
        }
    }
    // Left to right as they stand on the line, which is how readers of the
    // file put right-to-left runs back in reading order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.x < b.x; });
    double pen = 0;
    for (const Placed& p : placed) {
        // A change of height also needs a new run, because the baseline is set once per run by its
        // text matrix.
        if (runs_.empty() || runs_.back().font != p.font || runs_.back().y != p.y) {
            runs_.push_back({p.font, p.x, {}, p.y});
            pen = p.x;
        }
        std::string& glyphs = runs_.back().glyphs;
        if (std::abs(p.x - pen) > 0.005) {
            // A TJ adjustment is in thousandths of the em, positive to the left.
            glyphs += '>';
            // At size 200, a glyph wanted at 110 with the pen at 100 gets -50, which moves it 10
            // to the right.
            AppendNumber(glyphs, -(p.x - pen) * 1000.0 / face.size);
            glyphs += '<';
        }
        AppendHex4(glyphs, p.glyph);
        pen = p.x + p.font->Advance(p.glyph) * face.size / p.font->UnitsPerEm();
    }
    return shaped.advance;
}

// Collects the fonts for the page's resource dictionary, each once.
void PdfWriter::Use(PdfFont* font) {
    if (std::find(pageFonts_.begin(), pageFonts_.end(), font) == pageFonts_.end())
        pageFonts_.push_back(font);
}

// Writes the colour only when it differs from the one in force. This holds only while fill_
// mirrors the stream, so it must be set to -1 wherever the stream restores an earlier state.
void PdfWriter::Fill(Rgb color) {
    if (fill_ == color)
        return;
    fill_ = color;
    AppendColor(content_, color);
    content_ += "rg\n";
}

void PdfWriter::Stroke(Rgb color) {
    if (stroke_ == color)
        return;
    stroke_ = color;
    AppendColor(content_, color);
    content_ += "RG\n";
}

// Writes the runs left by the last layout, so no other text may be laid out in between.
void PdfWriter::TextAt(Face& face, double x, double baseline) {
    if (runs_.empty())
        return;
    Fill(face.spec.color);
    content_ += "BT\n";
    for (const Run& run : runs_) {
        // The font set by Tf outlives ET, so following texts in the same font and size need not
        // set it again.
        if (font_ != run.font || fontSize_ != face.size) {
            font_ = run.font;
            fontSize_ = face.size;
            Use(run.font);
            content_ += '/';
            content_ += run.font->Name();
            content_ += ' ';
            AppendNumber(content_, face.size);
            content_ += " Tf\n";
        }
        // The page runs downwards: the text matrix turns the glyphs upright.
        content_ += "1 0 0 -1 ";
        // Tm replaces the matrix instead of adding to it, so each run is placed from the text's
        // start, independent of the run before.
        AppendNumber(content_, x + run.x);
        content_ += ' ';
        AppendNumber(content_, baseline + run.y);
        content_ += " Tm[<";
        content_ += run.glyphs;
        content_ += ">]TJ\n";
    }
    content_ += "ET\n";
}

// Draws the lines as filled rectangles in the current fill colour, so it relies on TextAt having
// set the text's colour just before. The offset is the middle of the line: baseline 100, offset 10
// and width 6 give a bar from 107 to 113.
void PdfWriter::Decorate(const Face& face, double x, double baseline, double advance) {
    for (auto [on, offset] : {std::pair{face.spec.underline, face.underline},
                              std::pair{face.spec.strikeOut, face.strikeOut}}) {
        if (!on)
            continue;
        AppendRect(content_, x, baseline + offset - face.lineWidth / 2, advance, face.lineWidth);
        content_ += " f\n";
    }
}

void PdfWriter::Text(const Item& it) {
    if (it.wrap && it.rotation == 0) {
        // Broken into lines as the painter breaks it, each line a text.
        if (it.filled) {
            Fill(it.fill);
            AppendRect(content_, it.rect.x, it.rect.y, it.rect.w, it.rect.h);
            content_ += " f\n";
        }
        // The lines are copies with wrap off, so the recursion goes one level deep. Their fill is
        // off because the background of the whole box is already painted.
        Item line = it;
        line.wrap = false;
        line.filled = false;
        for (WrappedLine& l : LayOutWrapped(it.font ? *it.font : kDefaultFont, it.text, it.rect)) {
            line.text = std::move(l.text);
            line.rect = l.rect;
            Text(line);
        }
        return;
    }
    // The layout comes first because its advance decides both the clip and the alignment.
    Face& face = FaceOf(it.font.get());
    const double advance =
        NeedsShaping(it.text) ? LayoutShaped(face, it.text) : Layout(face, it.text);
    const bool turned = it.rotation != 0;
    // A turned text is laid out in its turned box, from that box's corner.
    const double bx = turned ? 0 : it.rect.x, by = turned ? 0 : it.rect.y;
    // In the turned box, width and height change places, so the text runs along the height of the
    // rectangle.
    const double bw = turned ? it.rect.h : it.rect.w, bh = turned ? it.rect.w : it.rect.h;
    // Text that fits is not clipped: a clip costs every viewer time.
    const bool clip = turned || advance > bw;
    if (clip) {
        content_ += "q\n";
        if (turned) {
            // For a box at 100,200 that is 50 wide and 300 high, rotation 90 puts the text's
            // origin at 100,500 and runs upwards; the other turn starts at 150,200 and runs
            // downwards.
            content_ += it.rotation == 90 ? "0 -1 1 0 " : "0 1 -1 0 ";
            AppendNumber(content_, it.rotation == 90 ? it.rect.x : it.rect.x + it.rect.w);
            content_ += ' ';
            AppendNumber(content_, it.rotation == 90 ? it.rect.y + it.rect.h : it.rect.y);
            content_ += " cm\n";
        }
    }
    if (it.filled) {
        Fill(it.fill);
        AppendRect(content_, bx, by, bw, bh);
        content_ += " f\n";
    }
    if (clip) {
        // W n makes the rectangle the clip without painting it; the clip lasts until Q.
        AppendRect(content_, bx, by, bw, bh);
        content_ += " W n\n";
    }
    // Text wider than its box starts left of it when centred or right-aligned: an advance of 140
    // in a width of 100, centred, starts 20 before the box, and the clip cuts 20 from each side.
    double x = bx;
    if (it.align == Align::Right)
        x = bx + bw - advance;
    else if (it.align == Align::Center)
        x = bx + (bw - advance) / 2;
    TextAt(face, x, by + face.ascent);
    Decorate(face, x, by + face.ascent, advance);
    if (clip) {
        content_ += "Q\n";
        // The state set inside is gone again.
        fill_ = stroke_ = -1;
        // A null font alone makes the next text write Tf again, so fontSize_ needs no reset.
        font_ = nullptr;
        penWidth_ = -1;
    }
}

// Writes a picture's pixels into the file the first time it is used; later uses refer to the same
// object. The slot is added before reading, so a picture that cannot be read stays null and is
// skipped from then on.
void PdfWriter::ImageItem(const Item& it) {
    auto [slot, added] = images_.try_emplace(it.text);
    if (added) {
        QImage img = ReadPicture(it.text);
        if (!img.isNull()) {
            auto image = std::make_unique<Image>();
            image->width = img.width();
            image->height = img.height();
            image->dpmX = img.dotsPerMeterX();
            image->dpmY = img.dotsPerMeterY();
            // The map already counts this picture's slot, so each name is new; a picture that
            // could not be read leaves a gap in the numbers.
            image->name = "Im" + std::to_string(images_.size());
            const bool alpha = img.hasAlphaChannel();
            img = img.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
            std::string rgb, mask;
            rgb.reserve(static_cast<size_t>(img.width()) * img.height() * 3);
            // Rows are copied one at a time because QImage pads its scan lines to four bytes: a
            // row of 3 RGB pixels is 9 bytes of data in 12. The PDF stream must have no padding.
            for (int y = 0; y < img.height(); ++y) {
                const uchar* line = img.constScanLine(y);
                if (!alpha) {
                    rgb.append(reinterpret_cast<const char*>(line),
                               static_cast<size_t>(img.width()) * 3);
                    continue;
                }
                // PDF keeps transparency apart from colour: the first three bytes of a pixel go to
                // the image and the fourth to its soft mask.
                for (int x = 0; x < img.width(); ++x) {
                    rgb.append(reinterpret_cast<const char*>(line + x * 4), 3);
                    mask += static_cast<char>(line[x * 4 + 3]);
                }
            }
            const std::string size = "/Width " + std::to_string(img.width()) + "/Height " +
                                     std::to_string(img.height()) + "/BitsPerComponent 8";
            std::string dict = "/Type/XObject/Subtype/Image" + size + "/ColorSpace/DeviceRGB";
            if (alpha) {
                const int smask = file_.Reserve();
                file_.WriteStream(
                    smask, "/Type/XObject/Subtype/Image" + size + "/ColorSpace/DeviceGray", mask);
                dict += "/SMask " + std::to_string(smask) + " 0 R";
            }
            image->object = file_.Reserve();
            file_.WriteStream(image->object, dict, rgb);
            slot->second = std::move(image);
        }
    }
    const Image* image = slot->second.get();
    if (!image)
        return;
    double w = it.rect.w, h = it.rect.h;
    if (it.ownSize) {
        // A picture without a resolution counts as 96 dots per inch, so 192 pixels become 2000
        // units. Only a side not given in the item is worked out, each with its own resolution.
        const double dpmX = image->dpmX > 0 ? image->dpmX : 96 / 0.0254;
        const double dpmY = image->dpmY > 0 ? image->dpmY : 96 / 0.0254;
        if (w <= 0)
            w = image->width * 1000.0 / (dpmX * 0.0254);
        if (h <= 0)
            h = image->height * 1000.0 / (dpmY * 0.0254);
    }
    if (std::find(pageImages_.begin(), pageImages_.end(), image) == pageImages_.end())
        pageImages_.push_back(image);
    // An image fills the unit square with its top at 1. The negative height and the origin at the
    // bottom edge keep it upright on a page that runs downwards. Only the matrix changes between q
    // and Q, so the cached colours and font stay valid.
    content_ += "q ";
    AppendNumber(content_, w);
    content_ += " 0 0 ";
    AppendNumber(content_, -h);
    content_ += ' ';
    AppendNumber(content_, it.rect.x);
    content_ += ' ';
    AppendNumber(content_, it.rect.y + h);
    content_ += " cm/" + image->name + " Do Q\n";
}

void PdfWriter::WritePage(const Page& page) {
    content_.clear();
    pageFonts_.clear();
    pageImages_.clear();
    // A new content stream starts with the default graphics state; values kept from the page
    // before would make Fill, Stroke and TextAt leave out operators that this page needs.
    fill_ = stroke_ = -1;
    font_ = nullptr;
    penWidth_ = -1;
    const double width = page.paper.width * kPointsPerMil;
    const double height = page.paper.height * kPointsPerMil;
    // The page is drawn in 1/1000 inch from the top-left corner, as the
    // display list has it.
    content_ += "0.072 0 0 -0.072 0 ";
    // The height moves the origin to the top edge and the negative scale turns the axis. On a page
    // 792 points high, the position 1000,1000 lands at 72,720.
    AppendNumber(content_, height);
    content_ += " cm 2 J 2 j\n";
    for (const Item& it : page.items) {
        switch (it.kind) {
        case ItemKind::Text:
            Text(it);
            break;
        case ItemKind::Box:
        case ItemKind::Line: {
            const bool pen = it.penWidth > 0;
            const bool fill = it.kind == ItemKind::Box && it.filled;
            if (!pen && !fill)
                break;
            if (pen) {
                Stroke(it.penColor);
                if (penWidth_ != it.penWidth) {
                    penWidth_ = it.penWidth;
                    content_ += std::to_string(it.penWidth) + " w\n";
                }
            }
            if (fill)
                Fill(it.fill);
            if (it.kind == ItemKind::Box) {
                AppendRect(content_, it.rect.x, it.rect.y, it.rect.w, it.rect.h);
                // B fills and strokes in one go, f only fills and S only strokes.
                content_ += pen && fill ? " B\n" : fill ? " f\n" : " S\n";
            } else {
                // A line runs from the rectangle's corner to the opposite one, so a height of 0
                // makes it horizontal.
                content_ += std::to_string(it.rect.x) + ' ' + std::to_string(it.rect.y) + " m " +
                            std::to_string(it.rect.x + it.rect.w) + ' ' +
                            std::to_string(it.rect.y + it.rect.h) + " l S\n";
            }
            break;
        }
        case ItemKind::Image:
            ImageItem(it);
            break;
        }
    }
    const int contents = file_.Reserve();
    file_.WriteStream(contents, {}, content_);

    std::string dict = "<</Type/Page/Parent " + std::to_string(pagesRoot_) + " 0 R/MediaBox[0 0 ";
    AppendNumber(dict, width);
    dict += ' ';
    AppendNumber(dict, height);
    dict += "]/Resources<<";
    if (!pageFonts_.empty()) {
        dict += "/Font<<";
        // The names must be those written with Tf in the content. The font objects themselves
        // follow in StartClose, but their numbers are already known.
        for (const PdfFont* f : pageFonts_)
            dict += '/' + f->Name() + ' ' + std::to_string(f->Object()) + " 0 R";
        dict += ">>";
    }
    if (!pageImages_.empty()) {
        dict += "/XObject<<";
        for (const Image* img : pageImages_)
            dict += '/' + img->name + ' ' + std::to_string(img->object) + " 0 R";
        dict += ">>";
    }
    dict += ">>/Contents " + std::to_string(contents) + " 0 R>>";
    const int number = file_.Reserve();
    file_.BeginObject(number);
    file_.Write(dict);
    file_.EndObject();
    // The order of this list is the order of the pages in the document.
    pages_.push_back(number);
}

// Fonts are written only now because each page may still have marked further glyphs as used; a
// page written after this would use glyphs that are not embedded.
void PdfWriter::StartClose() {
    for (const PdfFont* font : fontOrder_)
        font->Write(file_);
    std::string kids = "<</Type/Pages/Count " + std::to_string(pages_.size()) + "/Kids[";
    for (int p : pages_)
        kids += std::to_string(p) + " 0 R ";
    kids += "]>>";
    file_.BeginObject(pagesRoot_);
    file_.Write(kids);
    file_.EndObject();
    file_.BeginObject(info_);
    // The time is taken in UTC, which is what the closing Z says.
    file_.Write("<</Title " + PdfText(title_) + "/Creator(Tunedeck)/Producer(Tunedeck)" +
                "/CreationDate(D:" +
                QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmss").toStdString() + "Z)>>");
    file_.EndObject();
    file_.BeginObject(catalog_);
    file_.Write("<</Type/Catalog/Pages " + std::to_string(pagesRoot_) + " 0 R>>");
    file_.EndObject();
    // The catalog and info numbers go along because the end of a PDF file has to point to both
    // objects.
    file_.StartClose(catalog_, info_);
}

bool PdfWriter::Close() {
    StartClose();
    // Each wait lasts a second at most and is repeated until the file is closed, so Whole is asked
    // only when its answer is final.
    while (!WaitClosed(std::chrono::seconds(1))) {
    }
    return Whole();
}

} // namespace rt::print
