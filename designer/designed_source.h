// What one designed-report run reads and prints: the member's report structure (its bands,
// built in code, so no placeholder can ever print), the design read into it control by
// control with each control bound to the field it names, and the records the run reads.
//
// Everything a run prints is its own: the row it read is kept as values (another run may
// read other records into the shared buffers between ticks), its bound names live in its own
// table, the album or playlist it prints is held as a value, and its design's image controls
// are listed in its own deferred list.
#pragma once

#include "designer/designed_members.h"
#include "reports/kept_row.h"
#include "reports/report_run.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"
#include "runtime/print/pictures.h"
#include "runtime/print/report_model.h"
#include "runtime/querywiz/fields.h"

#include <memory>
#include <string>
#include <vector>

namespace tdp {

// What the playlist details say when the chosen playlist's entries cannot be reached.
inline constexpr std::string_view kErrorSettingOrder = "Error setting order:";

// The member's report structure: its bands with their control numbers, nothing else.
rt::print::ReportModel DesignedStructure(const DesignedMember& member);
// The index of the band of that control number in the structure; -1 when none.
int DesignedBandIndex(const DesignedMember& member, int control);

// What a run holds besides the member: the query, the record it is limited to.
struct DesignedRunValues {
    std::string query;       // the wizard's filter; blank: none
    rt::Long albumId = 0;    // DesignedScope::Album
    rt::Long playlistId = 0; // DesignedScope::Playlist
    // The names the query may use (the fields offered to the wizard); null: no query.
    const rt::querywiz::FieldsQueue* offered = nullptr;
};

class DesignedSource : public RecordSource {
public:
    DesignedSource(const DesignedMember& member, DesignedRunValues values);

    // The design of that type and name, read into `model` (the first tick), each control
    // bound; the fields the bound controls print are kept from the current row on.
    void LoadDesign(rt::print::ReportModel& model, const std::string& typeName,
                    const std::string& designName);

    long Total() override;
    bool Fetch() override;
    RecordStatus Classify() override;
    void BeforeDetail(rt::print::ReportModel& model) override;
    rt::Value Field(std::string_view name) override;

    // The source was refused (its filter, its view): it reads nothing.
    bool Failed() const { return failed_; }
    // The filter the view was given.
    const std::string& Filter() const { return filter_; }
    // The image controls waiting for their file before each detail (band index, control
    // index, name in upper case).
    struct Deferred {
        int band;
        int control;
        std::string name;
    };
    const std::vector<Deferred>& DeferredImages() const { return deferred_; }

private:
    bool QueryOffered() const;
    void ReadNested();
    void Bind(rt::print::ReportModel& model, int band, int control, const std::string& name);

    const DesignedMember& member_;
    DesignedRunValues values_;
    rt::Bindings names_;
    rt::View view_;
    KeptRow row_;
    std::string filter_;
    std::vector<Deferred> deferred_;
    std::vector<const DesignedJoin*> nested_; // joins through a joined file, read by hand
    // The pictures of the run's pages, each read once while the run lives.
    rt::print::PictureCache pictures_;
    bool failed_ = false;
};

} // namespace tdp
