// The records, the structure and the design loading of a designed-report run.
#include "designer/designed_source.h"

#include "core/files.h"
#include "core/warnings.h"
#include "reports/view_source.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/engine/design_files.h"
#include "runtime/engine/design_reader.h"
#include "runtime/expr/expr.h"
#include "runtime/querywiz/wizard.h"

namespace tdp {

namespace {

rt::print::BandKind KindOf(DesignedBand::Kind k) {
    switch (k) {
    case DesignedBand::PageHeader:
        return rt::print::BandKind::PageHeader;
    case DesignedBand::GroupHeader:
        return rt::print::BandKind::GroupHeader;
    case DesignedBand::Detail:
        return rt::print::BandKind::Detail;
    case DesignedBand::GroupFooter:
        return rt::print::BandKind::GroupFooter;
    case DesignedBand::PageFooter:
        return rt::print::BandKind::PageFooter;
    }
    return rt::print::BandKind::Detail;
}

} // namespace

rt::print::ReportModel DesignedStructure(const DesignedMember& member) {
    rt::print::ReportModel model;
    model.title = std::string(member.typeName);
    for (const DesignedBand& b : member.plan->bands) {
        rt::print::Band band;
        band.kind = KindOf(b.kind);
        band.name = std::to_string(b.control);
        if (b.kind == DesignedBand::GroupHeader || b.kind == DesignedBand::GroupFooter)
            band.groupField = std::string(member.groupField);
        model.bands.push_back(std::move(band));
    }
    return model;
}

int DesignedBandIndex(const DesignedMember& member, int control) {
    const auto& bands = member.plan->bands;
    for (std::size_t i = 0; i < bands.size(); ++i)
        if (bands[i].control == control)
            return static_cast<int>(i);
    return -1;
}

DesignedSource::DesignedSource(const DesignedMember& member, DesignedRunValues values)
    : member_(member), values_(std::move(values)), view_(*member.main), row_(names_) {
    for (rt::DataFile* f : member_.files)
        rt::BindFields(names_, *f);
    view_.Order(*member_.key);
    for (const DesignedJoin& j : member_.joins) {
        if (j.from != member_.main) {
            nested_.push_back(&j);
            continue;
        }
        std::vector<int> parents;
        for (const std::string& f : j.fields)
            parents.push_back(member_.main->Decl().FieldIndex(f));
        view_.Join(*j.file, *j.key, parents);
    }
    // The run's own limit comes first; a query joins it in parentheses, so that its OR
    // never reaches past the limit.
    std::string limit;
    if (member_.scope == DesignedScope::Album)
        limit = "TUN:AlbumID = " + std::to_string(values_.albumId);
    else if (member_.scope == DesignedScope::Playlist)
        // The reading starts at the playlist's first entry and goes on to the end.
        limit = "PLA:PlaylistID >= " + std::to_string(values_.playlistId);
    const std::string query(rt::Trim(values_.query));
    filter_ = BothFilters(limit, query);
    if (!QueryOffered() || view_.Filter(filter_, names_) != 0) {
        ShowWarningPlain(36);
        failed_ = true;
    } else if (const int rc = view_.Open(); rc != 0) {
        // The playlist's entries could not be reached: said as such, and the run goes on
        // (it reads nothing).
        if (member_.scope == DesignedScope::Playlist)
            rt::Message(std::string(kErrorSettingOrder) + rt::ErrorTextFor(rc), "Error");
        else
            ShowWarningPlain(36);
        failed_ = true;
    }
    if (member_.scope == DesignedScope::Playlist)
        row_.Keep("PLA:PlaylistID");
}

// A query names only the fields the wizard offered, and fits the wizard's filter.
bool DesignedSource::QueryOffered() const {
    const std::string query(rt::Trim(values_.query));
    if (query.empty())
        return true;
    if (values_.query.size() > rt::querywiz::kFilterSize || !values_.offered)
        return false;
    rt::Bindings offered;
    for (const rt::querywiz::QueryField& f : values_.offered->fields) {
        const bool text = f.kind == rt::querywiz::FieldKind::Text;
        offered.Bind(f.name, text ? rt::NameKind::Text() : rt::NameKind::Number(),
                     [text] { return text ? rt::Value(std::string()) : rt::Value(0); });
    }
    return rt::Parse(query, offered).ok();
}

long DesignedSource::Total() {
    return static_cast<long>(member_.main->Records());
}

// Joins through a joined record (an entry's song's category and album): read by key, blank
// when there is none.
void DesignedSource::ReadNested() {
    for (const DesignedJoin* j : nested_) {
        rt::DataFile& file = *j->file;
        std::vector<rt::Value> keyValues;
        for (const std::string& f : j->fields)
            keyValues.push_back(names_.Get(j->from->Decl().prefix + ":" + f));
        file.Clear();
        const rt::FileDecl& decl = file.Decl();
        const rt::KeyDesc& key = decl.keys[static_cast<std::size_t>(j->key->index)];
        for (std::size_t i = 0; i < keyValues.size(); ++i)
            names_.Set(decl.BoundName(key.components[i]), keyValues[i]);
        if (file.IsOpen() && file.Get(*j->key) != 0)
            file.Clear();
    }
}

bool DesignedSource::Fetch() {
    // A refused source has said so (warning 36) and reads nothing, without a second warning.
    if (failed_)
        return false;
    const int err = view_.Next();
    if (err == 33)
        return false;
    if (err != 0) {
        ShowWarningFor(35, std::string(member_.readSubject));
        return false;
    }
    ReadNested();
    row_.Take();
    return true;
}

RecordStatus DesignedSource::Classify() {
    if (member_.scope == DesignedScope::Playlist &&
        row_.Get("PLA:PlaylistID").ToInt() != values_.playlistId)
        return RecordStatus::Filtered;
    return RecordStatus::Ok;
}

void DesignedSource::Bind(rt::print::ReportModel& model, int band, int control,
                          const std::string& name) {
    rt::print::Control& c =
        model.bands[static_cast<std::size_t>(band)].controls[static_cast<std::size_t>(control)];
    if (c.kind == rt::print::ControlKind::Image) {
        deferred_.push_back({band, control, rt::Upper(name)});
        return;
    }
    if (rt::RTrim(name).empty())
        return; // text, lines, page numbers: as the engine made them
    if (const BindableName* b = MatchBindableName(member_.bindings, name)) {
        c.field = std::string(b->name);
        row_.Keep(c.field);
    } else {
        // A name the member cannot bind prints nothing (never a field it does not offer).
        c.field.clear();
    }
}

void DesignedSource::LoadDesign(rt::print::ReportModel& model, const std::string& typeName,
                                const std::string& designName) {
    RDREPORTSTART(typeName, designName);
    int control = 0;
    std::string name;
    RDREADTOREPORT(model, 1, 0, 0, control, name);
    for (int number : member_.plan->readOrder) {
        const int band = DesignedBandIndex(member_, number);
        const DesignedBand& plan = member_.plan->bands[static_cast<std::size_t>(band)];
        if (plan.section == 0)
            continue;
        while (RDREADTOREPORT(model, static_cast<short>(plan.section),
                              static_cast<short>(plan.level), band, control, name) != 0)
            Bind(model, band, control, name);
    }
    control = 0;
    RDREADTOREPORT(model, 0, 0, 0, control, name);
    if (!member_.groupField.empty())
        row_.Keep(member_.groupField);
    for (const Deferred& d : deferred_)
        if (const BindableName* b = MatchBindableName(member_.bindings, d.name))
            row_.Keep(b->name);
}

// Each image control takes its file from the field it names, as the row holds it.
void DesignedSource::BeforeDetail(rt::print::ReportModel& model) {
    for (const Deferred& d : deferred_) {
        const BindableName* b = MatchBindableName(member_.bindings, d.name);
        if (!b)
            continue;
        model.bands[static_cast<std::size_t>(d.band)]
            .controls[static_cast<std::size_t>(d.control)]
            .text = std::string(rt::Trim(row_.Get(b->name).ToText()));
    }
}

rt::Value DesignedSource::Field(std::string_view name) {
    if (name.empty())
        return rt::Value(std::string());
    return row_.Get(name);
}

} // namespace tdp
