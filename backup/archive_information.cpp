// The archive object's "ZIP Information" window: the open archive's member count, size on
// disk, compression, compressed size and whether it has a comment.
#include "backup/lszip_archive.h"
#include "runtime/base/text.h"
#include "runtime/ui/window.h"

#include <QLocale>
#include <filesystem>

namespace tdp {

namespace {

// Groups digits by the application's default locale: 1234567 reads 1,234,567 under US English
// settings.
std::string Grouped(std::uint64_t n) {
    return QLocale().toString(static_cast<qulonglong>(n)).toStdString();
}

} // namespace

LSZipArchive::Information LSZipArchive::InformationTexts() const {
    Information i;
    i.files = Grouped(LSZQ ? LSZQ->size() : 0);
    std::error_code ec;
    // The error_code overload does not throw. A file that cannot be read, such as a new archive
    // not yet written, sets ec, and the next line then shows 0 instead of the huge value file_size
    // returns on failure.
    const auto onDisk = std::filesystem::file_size(ZIPARCHIVENAME.str(), ec);
    i.archiveSize = Grouped(ec ? 0 : onDisk);
    i.compression = std::to_string(S_CRATIO) + "%";
    i.compressedSize = Grouped(S_CSIZE);
    i.comment = ARCHIVECOMMENT.empty() ? "NO" : "YES";
    return i;
}

void LSZipArchive::ArchiveInformation() {
    if (!LSZQ || LSZQ->empty())
        return;
    const Information info = InformationTexts();
    rt::Window w("ZIP Information", 160, 86);
    w.Dialog();
    w.SetFont("MS Sans Serif", 8);
    const char* prompts[] = {
        "Files:", "Archive size:", "Compression:", "Compressed size:", "Comment:"};
    // Same order as the prompts, because one index picks both. With i = 2 the pair is the
    // compression, at 6 + 22 = 28; the fifth row ends at 60, above the button at 66.
    const std::string values[] = {info.files, info.archiveSize, info.compression,
                                  info.compressedSize, info.comment};
    for (int i = 0; i < 5; ++i) {
        w.Prompt(kInfoPrompt + 2 * i, prompts[i], {6, 6 + 11 * i, 64, 10});
        w.String(kInfoValue + 2 * i, values[i], {74, 6 + 11 * i, 80, 10});
    }
    w.Button(kInfoOk, "&OK", {56, 66, 48, 14}).Icon("OK.ICO").Default();
    w.Open();
    // OK just posts the close; the loop goes on until Accept returns nothing.
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::OpenWindow)
            w.Select(kInfoOk);
        else if (ev->Is(rt::Event::Accepted, kInfoOk))
            w.Post(rt::Event::CloseWindow);
    }
}

} // namespace tdp
