// Saving a design into the design files and reading it back, row by row.
#include "runtime/engine/design_store.h"

#include "runtime/base/text.h"

#include <chrono>
#include <map>

namespace rt::engine {

namespace {

using rt::print::Align;
using rt::print::FontSpec;

using Held = HeldFile;

std::string Trimmed(std::string_view s) {
    return std::string(rt::RTrim(s));
}

// Must stay the mirror of ControlKindOf, or a control saved as one kind would come back as
// another.
LayoutRowKind RowKindOf(ControlKind k) {
    switch (k) {
    case ControlKind::Text:
        return LayoutRowKind::Text;
    case ControlKind::Field:
        return LayoutRowKind::Field;
    case ControlKind::Image:
        return LayoutRowKind::Image;
    case ControlKind::Line:
        return LayoutRowKind::Line;
    case ControlKind::Box:
        return LayoutRowKind::Box;
    case ControlKind::PageNumber:
        return LayoutRowKind::PageNumber;
    case ControlKind::RunDate:
        return LayoutRowKind::RunDate;
    }
    return LayoutRowKind::Text;
}

// Page and section rows give nullopt as well, so LoadDesign passes them over before it asks.
std::optional<ControlKind> ControlKindOf(rt::Byte row) {
    switch (static_cast<LayoutRowKind>(row)) {
    case LayoutRowKind::Text:
        return ControlKind::Text;
    case LayoutRowKind::Field:
        return ControlKind::Field;
    case LayoutRowKind::Image:
        return ControlKind::Image;
    case LayoutRowKind::Line:
        return ControlKind::Line;
    case LayoutRowKind::Box:
        return ControlKind::Box;
    case LayoutRowKind::PageNumber:
        return ControlKind::PageNumber;
    case LayoutRowKind::RunDate:
        return ControlKind::RunDate;
    default:
        return std::nullopt;
    }
}

// What DesignFilesFault tells: the last save's or read's file that would not open.
std::string& Fault() {
    // Shared by SaveDesign, LoadDesign and TypeNumberOf. The first two clear it when they start;
    // TypeNumberOf leaves it alone, so a failure it meets inside them is still there when they
    // return.
    static std::string fault;
    return fault;
}

// False when a file could not be opened, its failure kept for DesignFilesFault.
bool Opened(std::initializer_list<const Held*> files) {
    for (const Held* f : files)
        if (!f->ok()) {
            Fault() = f->failure();
            return false;
        }
    return true;
}

// Page header and footer have level 0 and details 1 to 3, so (5, 0) and (7, 3) pass while (5, 1)
// and (7, 0) do not.
bool ValidSection(int section, int level) {
    return ((section == 5 || section == 6) && level == 0) ||
           (section == 7 && level >= 1 && level <= 3);
}

} // namespace

// Needs R_Layout open and leaves R_L changed. It stops at the first row that cannot be deleted,
// with earlier ones already gone, so it belongs inside a transaction that the caller rolls back on
// false.
bool DeleteLayout(rt::Long design) {
    // The rows are found first and deleted after: a walk that deletes as it goes seeks its
    // place again at every row, twenty times slower for a design of 200 controls.
    std::vector<std::int64_t> rows;
    R_Layout.Clear();
    R_L.DesignNumber = design;
    R_Layout.SetAt(R_L_KeyDesignSeq, 1);
    // Only the row positions are kept, as the second loop needs nothing else of the records.
    while (R_Layout.Next() == 0 && R_L.DesignNumber == design)
        rows.push_back(R_Layout.Pointer());
    for (const std::int64_t row : rows) {
        R_Layout.SetCurrent(row, 0, false);
        if (R_Layout.Delete() != 0)
            return false;
    }
    return true;
}

// Gives 0 both for an unknown type and for a file that will not open; in the second case Fault
// holds the reason. R_T is restored either way.
rt::Long TypeNumberOf(std::string_view typeName) {
    Held types(R_Types);
    if (!Opened({&types}))
        return 0;
    const R_TypesRecord kept = R_T;
    R_Types.Clear();
    R_T.TypeName = typeName;
    const rt::Long number = R_Types.Get(R_T_TypeNameKey) == 0 ? R_T.TypeNumber : 0;
    R_T = kept;
    return number;
}

namespace {

// The caller clears and fills R_L first; this adds only the key. Seq is raised before use, so the
// page row is 1, four sections take 2 to 5 and the controls follow from 6.
bool AddRow(rt::Long design, rt::Long& seq) {
    R_L.DesignNumber = design;
    R_L.Seq = ++seq;
    return R_Layout.Add() == 0;
}

bool PutControl(const DesignSection& s, const DesignControl& c, rt::Long design, rt::Long& seq) {
    // Without this a control would inherit values of the row before it. A control with no font of
    // its own must leave FontFace blank, which is how ReadControl knows it.
    R_Layout.Clear();
    R_L.Kind = static_cast<rt::Byte>(RowKindOf(c.kind));
    R_L.Section = static_cast<rt::Byte>(s.section);
    R_L.Level = static_cast<rt::Byte>(s.level);
    R_L.X = c.rect.x;
    R_L.Y = c.rect.y;
    R_L.W = c.rect.w;
    R_L.H = c.rect.h;
    R_L.Text = c.text;
    R_L.FieldName = c.fieldName;
    R_L.Picture = c.picture;
    R_L.Align = static_cast<rt::Byte>(c.align);
    if (c.font) {
        R_L.FontFace = c.font->face;
        // The half rounds to the nearest tenth, as the cast alone would cut: 8.25 points gives
        // 82.5 + 0.5 and is stored as 83.
        R_L.FontTenths = static_cast<rt::Long>(c.font->points * 10 + 0.5);
        // Bold and underlined is 1 + 4 = 5.
        R_L.FontStyle = static_cast<rt::Byte>((c.font->bold ? 1 : 0) | (c.font->italic ? 2 : 0) |
                                              (c.font->underline ? 4 : 0));
        R_L.FontColor = static_cast<rt::Long>(c.font->color);
    }
    return AddRow(design, seq);
}

// A control row as read; nullopt for a damaged one, with what is wrong in `why`.
std::optional<DesignControl> ReadControl(const R_LayoutRecord& r, const Design& d,
                                         rt::print::Mils sectionHeight, std::string& why) {
    // The checks run before anything is built, and the first one that fails gives the reason.
    // LoadDesign then leaves out this row and keeps the rest of the design.
    const auto kind = ControlKindOf(r.Kind);
    if (!kind) {
        why = "an unknown kind of control (" + std::to_string(r.Kind) + ")";
        return std::nullopt;
    }
    if (r.X < 0 || r.Y < 0 || r.W < 0 || r.H < 0) {
        why = "a negative position or size";
        return std::nullopt;
    }
    // Positions count from the left margin, so the limit is the paper less both margins. On paper
    // 8500 wide with margins of 500, a control at 7000 may be 500 wide but not 501.
    const rt::print::Mils width = d.paper.width - d.marginLeft - d.marginRight;
    // The sums are made in 64 bits, since two large stored values could overflow a Long and slip
    // past the test.
    if (static_cast<std::int64_t>(r.X) + r.W > width ||
        static_cast<std::int64_t>(r.Y) + r.H > sectionHeight) {
        why = "a control outside its band";
        return std::nullopt;
    }
    const std::string name = Trimmed(r.FieldName.str());
    // The column is wider than the limit, so a name that is too long shows up here instead of
    // arriving cut to fit.
    if (rt::CharCount(name) > kMaxFieldName) {
        why = "a field name over 32 characters";
        return std::nullopt;
    }
    // Checked before the cast further down, which would take a larger number without complaint.
    if (r.Align > 2) {
        why = "an unknown alignment";
        return std::nullopt;
    }
    DesignControl c;
    c.kind = *kind;
    c.rect = {r.X, r.Y, r.W, r.H};
    c.text = Trimmed(r.Text.str());
    c.fieldName = name;
    c.picture = Trimmed(r.Picture.str());
    c.align = static_cast<Align>(r.Align);
    // A blank face means the row has no font of its own. The control's font is then left unset,
    // and size, style and colour are not looked at.
    if (!rt::RTrim(r.FontFace.str()).empty()) {
        FontSpec f;
        f.face = Trimmed(r.FontFace.str());
        f.points = r.FontTenths / 10.0;
        f.bold = r.FontStyle & 1;
        f.italic = r.FontStyle & 2;
        f.underline = r.FontStyle & 4;
        f.color = static_cast<rt::print::Rgb>(r.FontColor) & 0xFFFFFF;
        c.font = f;
    }
    return c;
}

} // namespace

std::string DesignFilesFault() {
    return Fault();
}

// Returns the design's number, or 0 on failure. From the lookup on, `number` carries the outcome:
// each failing step sets it to 0, no later step raises it again, and 0 at the end means a
// rollback.
rt::Long SaveDesign(const Design& design) {
    Fault().clear();
    const rt::Long type = TypeNumberOf(design.typeName);
    if (type == 0) {
        // An empty fault means the types file did open and the type is not in it. The error is set
        // so that callers who show ErrorText have a reason to give.
        if (Fault().empty())
            rt::SetError(rt::ErrNotFound);
        return 0;
    }
    Held designs(R_Design);
    Held layouts(R_Layout);
    if (!Opened({&designs, &layouts}))
        return 0;
    const R_DesignRecord keptDesign = R_D;
    const R_LayoutRecord keptLayout = R_L;
    // A design is saved whole or not at all, in one commit.
    if (rt::BeginTransaction(std::chrono::seconds(10), {&R_Design, &R_Layout}) != 0)
        return 0;

    R_Design.Clear();
    R_D.TypeNumber = type;
    R_D.DesignName = design.name;
    rt::Long number = 0;
    // A design of this type and name is replaced and keeps its number; otherwise it gets a new
    // one.
    if (R_Design.Get(R_D_TypeKey) == 0) {
        number = R_D.DesignNumber;
        // The old layout goes; the new one takes its place.
        if (!DeleteLayout(number))
            number = 0;
    } else {
        // The highest number in use plus one. Previous has filled R_D with that other design, so
        // the buffer is cleared and filled again before the Add.
        R_Design.Set(R_D_DesignNumberKey);
        number = R_Design.Previous() == 0 ? R_D.DesignNumber + 1 : 1;
        R_Design.Clear();
        R_D.DesignNumber = number;
        R_D.TypeNumber = type;
        R_D.DesignName = design.name;
        if (R_Design.Add() != 0)
            number = 0;
    }
    if (number != 0) {
        rt::Long seq = 0;
        R_Layout.Clear();
        R_L.Kind = static_cast<rt::Byte>(LayoutRowKind::Page);
        // The page row has no columns for margins, so X, Y, W and H hold left, top, right and
        // bottom.
        R_L.X = design.marginLeft;
        R_L.Y = design.marginTop;
        R_L.W = design.marginRight;
        R_L.H = design.marginBottom;
        R_L.PaperW = design.paper.width;
        R_L.PaperH = design.paper.height;
        if (!AddRow(number, seq))
            number = 0;
        for (const DesignSection& s : design.sections) {
            R_Layout.Clear();
            R_L.Kind = static_cast<rt::Byte>(LayoutRowKind::Section);
            R_L.Section = static_cast<rt::Byte>(s.section);
            R_L.Level = static_cast<rt::Byte>(s.level);
            R_L.H = s.height;
            if (!AddRow(number, seq))
                number = 0;
        }
        // Controls go in section by section in their order in the design. Seq records that order,
        // and LoadDesign gets it back by reading along the key.
        for (const DesignSection& s : design.sections)
            for (const DesignControl& c : s.controls)
                if (!PutControl(s, c, number, seq))
                    number = 0;
    }
    // A commit that fails is treated like any other failure and falls through to the rollback.
    if (number != 0 && rt::CommitTransaction() != 0)
        number = 0;
    if (number == 0)
        rt::RollbackTransaction();
    R_D = keptDesign;
    R_L = keptLayout;
    return number;
}

// Gives nullopt when the type or the design is not there or a file will not open; only the last
// leaves a text in DesignFilesFault. Damaged rows do not fail the load: they are left out and, if
// the caller passed `damaged`, listed there.
std::optional<Design> LoadDesign(std::string_view typeName, std::string_view designName,
                                 std::vector<std::string>* damaged) {
    Fault().clear();
    const rt::Long type = TypeNumberOf(typeName);
    if (type == 0)
        return std::nullopt;
    Held designs(R_Design);
    Held layouts(R_Layout);
    if (!Opened({&designs, &layouts}))
        return std::nullopt;
    const R_DesignRecord keptDesign = R_D;
    const R_LayoutRecord keptLayout = R_L;
    std::optional<Design> out;

    R_Design.Clear();
    R_D.TypeNumber = type;
    R_D.DesignName = designName;
    if (R_Design.Get(R_D_TypeKey) == 0) {
        Design d;
        d.typeName = Trimmed(typeName);
        d.name = Trimmed(R_D.DesignName.str());
        const rt::Long number = R_D.DesignNumber;
        // All rows are read into memory first, because the three passes below go over them in
        // turn: page, sections, controls. So the result does not depend on a section row coming
        // before its controls.
        std::vector<R_LayoutRecord> rows;
        R_Layout.Clear();
        R_L.DesignNumber = number;
        R_Layout.SetAt(R_L_KeyDesignSeq, 1);
        while (R_Layout.Next() == 0 && R_L.DesignNumber == number)
            rows.push_back(R_L);
        auto leaveOut = [damaged](const R_LayoutRecord& r, const std::string& why) {
            if (damaged)
                damaged->push_back("row " + std::to_string(r.Seq) + ": " + why);
        };
        // The page and the sections first: the controls are checked against them.
        for (const R_LayoutRecord& r : rows) {
            if (r.Kind != static_cast<rt::Byte>(LayoutRowKind::Page))
                continue;
            // The margins must leave some width and height, so left 500 and right 500 pass on
            // paper 8500 wide, while margins that add up to the paper's full width do not. A row
            // that fails leaves the design's default page in place.
            if (r.PaperW > 0 && r.PaperH > 0 && r.X >= 0 && r.Y >= 0 && r.W >= 0 && r.H >= 0 &&
                r.X + r.W < r.PaperW && r.Y + r.H < r.PaperH) {
                d.paper = {r.PaperW, r.PaperH};
                d.marginLeft = r.X;
                d.marginTop = r.Y;
                d.marginRight = r.W;
                d.marginBottom = r.H;
            } else {
                leaveOut(r, "a page set-up that leaves no room on the paper");
            }
        }
        // Holds indexes and not pointers, as d.sections may move its elements while it grows.
        std::map<std::pair<int, int>, std::size_t> sectionAt;
        for (const R_LayoutRecord& r : rows) {
            if (r.Kind != static_cast<rt::Byte>(LayoutRowKind::Section))
                continue;
            // Of two rows for the same band the first one counts and the second is reported as
            // damaged.
            if (r.H < 0 || !ValidSection(r.Section, r.Level) ||
                sectionAt.count({r.Section, r.Level})) {
                leaveOut(r, "a band that is not one of the design's");
                continue;
            }
            // Taken before the push, so the size is the index the new section will get.
            sectionAt[{r.Section, r.Level}] = d.sections.size();
            d.sections.push_back({r.Section, r.Level, r.H, {}});
        }
        for (const R_LayoutRecord& r : rows) {
            if (r.Kind == static_cast<rt::Byte>(LayoutRowKind::Page) ||
                r.Kind == static_cast<rt::Byte>(LayoutRowKind::Section))
                continue;
            // A control whose band was left out above ends here too, so one bad section row also
            // costs its controls.
            const auto at = sectionAt.find({r.Section, r.Level});
            if (at == sectionAt.end()) {
                leaveOut(r, "a control of no band");
                continue;
            }
            // The reference holds because no section is added in this pass.
            DesignSection& s = d.sections[at->second];
            std::string why;
            if (auto c = ReadControl(r, d, s.height, why))
                s.controls.push_back(std::move(*c));
            else
                leaveOut(r, why);
        }
        out = std::move(d);
    }
    // Reached whether or not the design was found, so the caller's records are as they were before
    // the search.
    R_D = keptDesign;
    R_L = keptLayout;
    return out;
}

} // namespace rt::engine
