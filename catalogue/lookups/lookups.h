// The lookup lists: the browses and record forms of the catalogue's small files (categories,
// media formats, tips). Each form is called, never started: the caller sets CallRequest
// (InsertRequest, ChangeRequest, DeleteRequest) and leaves the record in the file's record
// buffer; the form leaves CallResponse (see catalogue/record_form.h).
#pragma once

#include "catalogue/lookups/lookup_list_procedures.h"
#include "core/relations.h"
#include "runtime/base/value.h"

namespace tdp {

struct BrowseMember;

// The browses of the catalogue's small files.
void BrowseCategories();
void BrowseMedia();
void BrowseTDPTips();

// Their member tables and designs, for tests and for callers that look at them.
const BrowseMember& BrowseCategoriesMember();
const BrowseMember& BrowseMediaMember();
const BrowseMember& BrowseTDPTipsMember();

// Registers the lookup lists' procedures (lookup_list_procedures.h): the three browses and
// their record forms.
inline void RegisterBrowses() {
    RegisterLookupListProcedures();
}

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

} // namespace tdp
