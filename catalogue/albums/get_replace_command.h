// The "Replace..." dialog: which song field, what to find and what to put in its place.
#pragma once

#include "catalogue/albums/album_songs.h"
#include "runtime/base/text.h"

#include <string>

namespace tdp {

// 1 when the user pressed OK: `within` gets the field's name ("Artist", "Title",
// "File Number"), `find` and `replacement` the typed texts each followed by "|" (so that
// trailing blanks and an empty replacement survive the blank-padded fields), each cut to
// its field. 0 otherwise, with the three left as they were.
int GetReplaceCommand(std::string& within, std::string& find, std::string& replacement,
                      std::size_t withinSize, std::size_t findSize, std::size_t replacementSize);

template <std::size_t A, std::size_t B, std::size_t C>
int GetReplaceCommand(rt::FixedText<A>& within, rt::FixedText<B>& find,
                      rt::FixedText<C>& replacement) {
    std::string w(within.str()), f(find.str()), r(replacement.str());
    const int result = GetReplaceCommand(w, f, r, A, B, C);
    if (result == 1) {
        within = w;
        find = f;
        replacement = r;
    }
    return result;
}

// What "Replace Text..." asked for: the field, and the texts exactly as typed (the closing
// "|" dropped).
struct ReplaceRequest {
    ReplaceField field = ReplaceField::Artist;
    std::string find, replacement;
};
// The dialog as the album form and the wizards ask it (fields of 20, 50 and 50); false when
// it was cancelled or named no field the replace works on.
bool AskReplace(ReplaceRequest& request);

enum GetReplaceCommandControl {
    kReplaceWithinPrompt = 1,
    kReplaceWithin,
    kReplaceFindPrompt,
    kReplaceFind,
    kReplaceWithPrompt,
    kReplaceWith,
    kReplaceOk,
    kReplaceCancel,
};

} // namespace tdp
