// The record forms of the catalogue's small files. Each is called, never started: the caller
// sets CallRequest (InsertRequest, ChangeRequest, DeleteRequest) and leaves the record in
// the file's record buffer; the form leaves CallResponse (see catalogue/record_form.h).
#pragma once

#include "core/relations.h"
#include "runtime/base/value.h"

#include <string_view>

namespace tdp {

// The form of `Categories`: one entry on CAT:Category; a new category is numbered at once.
void UpdateCategories();
enum UpdateCategoriesControl { kCategoryPrompt = 1, kCategoryEntry, kCategoryOk, kCategoryCancel };

// The form of `Media`: one entry on MED:Media; a new media format is added at OK.
void UpdateMedia();
enum UpdateMediaControl { kMediaPrompt = 1, kMediaEntry, kMediaOk, kMediaCancel };

// The tip of the day, and the form of `TDPTips` while the DbgMode setting is on.
void UpdateTDPTips();
enum UpdateTDPTipsControl {
    kTipBox = 1,
    kTipText,
    kTipHeading,
    kTipPicture,
    kTipOk,
    kTipShowAtStart,
    kTipClose,
    kTipBack,
    kTipNext,
};

// The media form's update: the file's update function, then the same rename in the albums,
// so that an album keeps naming a media format that exists. 0 written, 1 not written,
// 2 another station changed the record (as the update functions answer).
rt::Long UpdateMediaWithAlbums(const RelationSnapshot& kept, rt::Byte fromForm);

// Writes `newMedia` into every album whose media is `oldMedia` (letter case aside, as the
// media file compares names), in one transaction. 0 done; 1 failed, warning shown and
// nothing changed.
rt::Long CascadeMediaToAlbums(std::string_view oldMedia, std::string_view newMedia);

} // namespace tdp
