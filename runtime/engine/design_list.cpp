// The designs of a report type: listing, new, rename, copy and delete.
#include "runtime/engine/design_list.h"

#include "runtime/base/text.h"
#include "runtime/engine/design_store.h"

#include <algorithm>
#include <chrono>

namespace rt::engine {

namespace {

// How long InTransaction waits to begin before it gives up and reports the files as busy.
constexpr auto kWait = std::chrono::seconds(10);

std::string Trimmed(std::string_view s) {
    return std::string(rt::RTrim(s));
}

// The buffers the callers may be using, given back as they were.
class KeptBuffers {
public:
    // Both record buffers are copied, since the work done meanwhile searches and fills R_D and
    // R_L. It is declared after the HeldFile objects, so it is destroyed first and the buffers are
    // back before the files close.
    KeptBuffers() : d_(R_D), l_(R_L) {}
    ~KeptBuffers() {
        R_D = d_;
        R_L = l_;
    }
    KeptBuffers(const KeptBuffers&) = delete;
    KeptBuffers& operator=(const KeptBuffers&) = delete;

private:
    R_DesignRecord d_;
    R_LayoutRecord l_;
};

// Finds the design into the R_Design buffer; its number, or 0.
rt::Long Find(rt::Long type, std::string_view name) {
    R_Design.Clear();
    R_D.TypeNumber = type;
    R_D.DesignName = name;
    return R_Design.Get(R_D_TypeKey) == 0 ? R_D.DesignNumber : 0;
}

// Steps back from the end of the number key to the highest design. With designs 1, 2 and 7 it
// gives 8, with none it gives 1. If 7 is deleted the next number is 3, so a number can come back
// into use. It overwrites R_D.
rt::Long NextNumber() {
    R_Design.Clear();
    R_Design.Set(R_D_DesignNumberKey);
    return R_Design.Previous() == 0 ? R_D.DesignNumber + 1 : 1;
}

// Copies the rows out in Seq order, so the caller can add rows afterwards without disturbing the
// walk. The key runs on into the next design, hence the test of the design number in the loop.
std::vector<R_LayoutRecord> Rows(rt::Long design) {
    std::vector<R_LayoutRecord> rows;
    R_Layout.Clear();
    R_L.DesignNumber = design;
    R_Layout.SetAt(R_L_KeyDesignSeq, 1);
    while (R_Layout.Next() == 0 && R_L.DesignNumber == design)
        rows.push_back(R_L);
    return rows;
}

// The message of a design file that could not be opened: the first of `files` that failed.
std::string NoFiles(std::initializer_list<const HeldFile*> files) {
    for (const HeldFile* f : files)
        if (!f->ok())
            return f->failure();
    return {};
}

// Runs `work` in one transaction over the designs and layouts; "" when it and the commit
// succeeded, else the message (and everything is rolled back).
template <class Work> std::string InTransaction(Work work) {
    HeldFile designs(R_Design), layouts(R_Layout);
    if (!designs.ok() || !layouts.ok())
        return NoFiles({&designs, &layouts});
    KeptBuffers kept;
    if (rt::BeginTransaction(kWait, {&R_Design, &R_Layout}) != 0)
        return "The design files are busy: " + rt::ErrorText();
    std::string why = work();
    if (why.empty() && rt::CommitTransaction() != 0)
        why = "The design could not be saved: " + rt::ErrorText();
    // The message was put together before this point, so ErrorText still spoke of the failed step
    // and not of the rollback.
    if (!why.empty())
        rt::RollbackTransaction();
    return why;
}

} // namespace

// An unknown type and a file that will not open both give an empty list. The names come in the
// order of the type key, and the caller's buffers are restored on return.
std::vector<std::string> DesignNames(std::string_view typeName) {
    std::vector<std::string> names;
    const rt::Long type = TypeNumberOf(typeName);
    HeldFile designs(R_Design);
    if (type == 0 || !designs.ok())
        return names;
    KeptBuffers kept;
    R_Design.Clear();
    R_D.TypeNumber = type;
    R_Design.SetAt(R_D_TypeKey, 1);
    while (R_Design.Next() == 0 && R_D.TypeNumber == type)
        names.push_back(Trimmed(R_D.DesignName.str()));
    return names;
}

// The program's own table wins over the stored record. The clamp keeps the answer within the
// levels a design can have: 0 becomes 1 and 5 becomes 3. When neither source knows the type the
// answer is 1.
int DetailsOfType(std::string_view typeName) {
    for (const ReportType& t : ReportTypes())
        if (rt::EqualFolded(t.name, Trimmed(typeName)))
            return std::clamp(t.details, 1, 3);
    HeldFile types(R_Types);
    if (!types.ok())
        return 1;
    const R_TypesRecord kept = R_T;
    R_Types.Clear();
    R_T.TypeName = typeName;
    const int details = R_Types.Get(R_T_TypeNameKey) == 0 ? R_T.NumberOfDetails : 1;
    R_T = kept;
    return std::clamp(details, 1, 3);
}

// The tests run from the cheapest to the one that needs the files. The operations call this before
// their own transaction begins, so RenameDesign and CopyDesign look up their source again inside
// it.
std::string CheckDesignName(std::string_view typeName, std::string_view name,
                            std::string_view except) {
    const std::string trimmed = Trimmed(name);
    if (rt::Trim(trimmed).empty())
        return "Please type a name for the design.";
    if (rt::CharCount(trimmed) > kMaxFieldName)
        return "A design name may have at most 32 characters.";
    const rt::Long type = TypeNumberOf(typeName);
    if (type == 0)
        return "There is no report type \"" + Trimmed(typeName) + "\".";
    HeldFile designs(R_Design);
    if (!designs.ok())
        return NoFiles({&designs});
    KeptBuffers kept;
    // A name already found is accepted only when it is the design being renamed, so "Songs" may
    // become "SONGS" but not the name of its neighbour. The message quotes the stored spelling
    // from R_D, read before `kept` restores the buffer.
    if (Find(type, trimmed) != 0 && !(!except.empty() && rt::EqualFolded(Trimmed(except), trimmed)))
        return "There is already a design named \"" + Trimmed(R_D.DesignName.str()) + "\" for " +
               Trimmed(typeName) + ".";
    return {};
}

// Does not go through InTransaction, because SaveDesign begins and ends its own. SaveDesign
// replaces a design of the same name, so the check has to come first.
std::string NewDesign(std::string_view typeName, std::string_view name) {
    if (std::string why = CheckDesignName(typeName, name); !why.empty())
        return why;
    Design d;
    d.typeName = Trimmed(typeName);
    d.name = Trimmed(name);
    // The bands a design of the type has, at their usual heights.
    d.sections.push_back({5, 0, 600, {}});
    // A type with two details gets four bands: page header, detail 1, detail 2 and page footer.
    // The heights are in thousandths of an inch, so 300 is 0.3 inch.
    for (int level = 1; level <= DetailsOfType(typeName); ++level)
        d.sections.push_back({7, level, 300, {}});
    d.sections.push_back({6, 0, 400, {}});
    if (SaveDesign(d) == 0) {
        // SaveDesign clears the fault when it starts, so a text here belongs to this save and
        // names the file that would not open. Without one, the reason is in ErrorText.
        const std::string fault = DesignFilesFault();
        return fault.empty() ? "The design could not be saved: " + rt::ErrorText()
                             : "The design could not be saved.|" + fault;
    }
    return {};
}

std::string RenameDesign(std::string_view typeName, std::string_view from, std::string_view to) {
    if (std::string why = CheckDesignName(typeName, to, from); !why.empty())
        return why;
    // Only the R_Design record changes. The layout rows hang on the design number, which stays the
    // same.
    const rt::Long type = TypeNumberOf(typeName);
    return InTransaction([&]() -> std::string {
        if (Find(type, from) == 0)
            return "The design \"" + Trimmed(from) + "\" is no longer there.";
        R_D.DesignName = Trimmed(to);
        if (R_Design.Put() != 0)
            return "The design could not be renamed: " + rt::ErrorText();
        return {};
    });
}

std::string CopyDesign(std::string_view typeName, std::string_view from, std::string_view to) {
    if (std::string why = CheckDesignName(typeName, to); !why.empty())
        return why;
    const rt::Long type = TypeNumberOf(typeName);
    return InTransaction([&]() -> std::string {
        // The number is kept in a local because NextNumber overwrites R_D.
        const rt::Long source = Find(type, from);
        if (source == 0)
            return "The design \"" + Trimmed(from) + "\" is no longer there.";
        const std::vector<R_LayoutRecord> rows = Rows(source);
        const rt::Long number = NextNumber();
        R_Design.Clear();
        R_D.DesignNumber = number;
        R_D.TypeNumber = type;
        R_D.DesignName = Trimmed(to);
        if (R_Design.Add() != 0)
            return "The design could not be copied: " + rt::ErrorText();
        // Rows are copied as stored, with only the design number changed, so Seq and the order of
        // controls stay. Copying design 3 when 7 is the highest turns rows (3, 1) and (3, 2) into
        // (8, 1) and (8, 2).
        for (const R_LayoutRecord& row : rows) {
            R_L = row;
            R_L.DesignNumber = number;
            if (R_Layout.Add() != 0)
                return "The design could not be copied: " + rt::ErrorText();
        }
        return {};
    });
}

std::string DeleteDesign(std::string_view typeName, std::string_view name) {
    const rt::Long type = TypeNumberOf(typeName);
    return InTransaction([&]() -> std::string {
        const rt::Long number = Find(type, name);
        if (number == 0)
            return {}; // gone already: nothing left to delete
        if (R_Design.Delete() != 0)
            return "The design could not be deleted: " + rt::ErrorText();
        // The rows must go with the design. Its number may be given out again, and the next design
        // to get it would otherwise find these rows as its own.
        if (!DeleteLayout(number))
            return "The design could not be deleted: " + rt::ErrorText();
        return {};
    });
}

} // namespace rt::engine
