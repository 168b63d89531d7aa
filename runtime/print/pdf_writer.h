// Display-list pages written straight into a PDF file, page by page, with
// no painter in between: texts go out as glyph ids of the embedded faces
// (the faces the painter draws with, so a page measures the same in PDF as
// on the screen), boxes, lines and pictures as PDF paths and images.
//
// A character the face lacks is drawn from the first fallback face of the
// face table that has it, else from the face the system falls back on for
// it; when none has it, the face's missing-glyph box stands in.
#pragma once

#include "runtime/print/pages.h"
#include "runtime/print/pdf_file.h"

#include <QFont>
#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class QRawFont;

namespace rt::print {

class PdfFont;

class PdfWriter {
public:
    PdfWriter(QString path, QString title);
    ~PdfWriter();

    // Whether every face the pages use can be embedded (TrueType outlines).
    static bool Handles(const Pages& pages);

    // Makes the faces `pages` use ahead of them, one a call, so that a caller
    // running in slices spreads the reading of font files over its slices;
    // true while more are left to make (a face not made ahead is made when a
    // page first asks for it).
    bool MakeNextFace(const Pages& pages);

    bool Open();
    // Writes `page` as the next page of the file.
    void WritePage(const Page& page);
    // The disk is behind: a caller that can wait holds back the next page
    // (WaitForRoom waits at most `most`).
    bool Backlogged() const { return file_.Backlogged(); }
    bool WaitForRoom(std::chrono::nanoseconds most) { return file_.WaitForRoom(most); }
    // Starts to end the file: what only the whole file knows (the fonts, the
    // page tree) is written now, the rest is ended on the writing thread.
    void StartClose();
    // Waits at most `most` for the end; true once the file is closed.
    bool WaitClosed(std::chrono::nanoseconds most) { return file_.WaitClosed(most); }
    // Once closed: the file is whole.
    bool Whole() const { return file_.Whole(); }
    // Ends the file and waits; false when it could not be written whole.
    bool Close();
    bool Ok() const { return file_.Ok(); }
    // Why the file could not be written (the system's words); empty when it could.
    std::string Error() const { return file_.Error(); }

private:
    struct Face;
    struct Image;
    struct Run {
        PdfFont* font;
        double x;           // from the text's start, in 1/1000 inch
        std::string glyphs; // inside a TJ array: hex glyph ids and kerning
        double y = 0;       // below the face's baseline (marks set higher or lower)
    };

    Face& FaceOf(const FontSpec* spec);
    PdfFont* FontFor(const QRawFont& raw);
    PdfFont* FallbackFor(Face& face, char32_t c);
    // Lays `text` out in `face`: its runs and its whole advance.
    double Layout(Face& face, std::string_view text);
    // The same for a text Qt shapes and orders (see text_shaping.h).
    double LayoutShaped(Face& face, std::string_view text);
    void Text(const Item& it);
    void TextAt(Face& face, double x, double baseline);
    void Decorate(const Face& face, double x, double baseline, double advance);
    void Fill(Rgb color);
    void Stroke(Rgb color);
    void ImageItem(const Item& it);
    void Use(PdfFont* font);

    QString path_;
    QString title_;
    PdfFile file_;
    int catalog_ = 0, pagesRoot_ = 0, info_ = 0;
    std::vector<int> pages_;
    std::vector<std::unique_ptr<Face>> faces_; // one per distinct spec
    std::vector<FontSpec> toMake_;             // faces to make ahead (see MakeNextFace)
    bool toMakeListed_ = false;
    const FontSpec* lastSpec_ = nullptr; // the spec of the last text and its face
    Face* lastFace_ = nullptr;
    std::map<QString, std::unique_ptr<PdfFont>> fonts_; // by face; null = cannot embed
    std::vector<PdfFont*> fontOrder_;
    std::map<std::string, std::unique_ptr<Image>> images_; // by file
    // The page being made.
    std::string content_;
    std::vector<PdfFont*> pageFonts_;
    std::vector<const Image*> pageImages_;
    std::vector<Run> runs_;
    long long fill_ = -1, stroke_ = -1; // colours set on the page, -1 = unknown
    const PdfFont* font_ = nullptr;     // font set on the page
    double fontSize_ = 0;
    int penWidth_ = -1;
};

} // namespace rt::print
