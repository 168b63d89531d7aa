// The designed-report procedure and the registration of its members.
#include "designer/designed_report.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/query_fields.h"
#include "core/start.h"
#include "core/warnings.h"
#include "designer/designed_source.h"
#include "designer/designer_data.h"
#include "designer/select_design.h"
#include "designer/select_playlist.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/engine/design_files.h"
#include "runtime/engine/design_reader.h"
#include "runtime/querywiz/preaction.h"
#include "runtime/querywiz/wizard.h"
#include "runtime/ui/dialogs.h"

#include <QPrinter>
#include <filesystem>

namespace tdp {

namespace {

DesignedChoices& Choices() {
    static DesignedChoices choices;
    return choices;
}

void Choose(const std::function<void()>& standIn, void (*window)()) {
    CallRequest = SelectRequest;
    if (standIn)
        standIn();
    else
        window();
}

// The folder the run started in comes back at its end, whatever a window changed.
class FolderKept {
public:
    FolderKept() {
        std::error_code ec;
        saved_ = std::filesystem::current_path(ec);
    }
    ~FolderKept() {
        std::error_code ec;
        const auto now = std::filesystem::current_path(ec);
        if (!saved_.empty() && rt::Upper(now.string()) != rt::Upper(saved_.string()))
            std::filesystem::current_path(saved_, ec);
    }
    FolderKept(const FolderKept&) = delete;
    FolderKept& operator=(const FolderKept&) = delete;

private:
    std::filesystem::path saved_;
};

// The query the user asks for; blank for none.
std::string AskQuery(const DesignedMember& m, const rt::querywiz::FieldsQueue& queue) {
    std::string filter;
    switch (m.query) {
    case DesignedQuery::None:
        break;
    case DesignedQuery::Wizard:
        switch (rt::querywiz::TC_QWPREACTION()) {
        case rt::querywiz::PreActionWizard:
            rt::querywiz::QueryWizard(queue, m.querySet, filter, 0);
            break;
        case rt::querywiz::PreActionSaved:
            rt::querywiz::QueryWizard(queue, m.querySet, filter, 1);
            break;
        default:
            break;
        }
        break;
    case DesignedQuery::Ask:
        if (rt::Message(std::string(kApplyQueryText), std::string(kApplyQueryCaption),
                        rt::Icon::Question, rt::ButtonYes | rt::ButtonNo) == rt::ButtonYes)
            rt::querywiz::QueryWizard(queue, m.querySet, filter, 0);
        break;
    }
    return filter;
}

void SendToFiles(const DesignedMember& m, std::string_view instruction) {
    for (rt::DataFile* f : m.quickScan)
        f->Send(instruction);
}

// The run once its files are taken: the album or playlist, the type, the design, the pages.
rt::Long RunWithFiles(const DesignedMember& m, ReportJob& job, DesignedRunValues values) {
    if (m.scope == DesignedScope::Playlist) {
        Choose(Choices().playlist, SelectPlaylistMaster);
        if (CallResponse != ResponseCompleted)
            return ResponseCancelled;
        values.playlistId = PLD.PlaylistID;
    } else if (m.scope == DesignedScope::Album) {
        Choose(Choices().album, SelectCoverAlbum);
        if (CallResponse != ResponseCompleted)
            return ResponseCancelled;
        values.albumId = ALB.AlbumID;
    }
    CallResponse = ResponseCancelled;

    R_Types.Clear();
    R_T.TypeName = std::string(m.typeName);
    if (R_Types.Get(R_T_TypeNameKey) != 0) {
        rt::Message(std::string(kReportTypeNotFound));
        return ResponseCancelled;
    }
    // The run keeps its type and design: other runs read into the same buffers meanwhile.
    const std::string typeName(rt::RTrim(R_T.TypeName.str()));
    R_Design.Clear();
    R_D.TypeNumber = R_T.TypeNumber;
    Choose(Choices().design, SelectDesign);
    if (CallResponse != ResponseCompleted) {
        if (!m.silentWithoutDesign)
            rt::Message(std::string(kLayoutNotFound));
        return ResponseCancelled;
    }
    const std::string designName(rt::RTrim(R_D.DesignName.str()));
    // The design's layout is read as the report opens: a layout file that cannot be opened
    // would print an empty page without a word. Held for the run, so it reads what was
    // checked.
    rt::engine::HeldFile layouts(R_Layout);
    if (!layouts.ok()) {
        ShowWarningFor(30, R_Layout.Path());
        return ResponseCancelled;
    }

    job.model = DesignedStructure(m);
    job.model.title = std::string(m.typeName) + " - " + designName;
    DesignedSource* source = nullptr;
    job.open = [&m, &source, values] {
        auto s = std::make_unique<DesignedSource>(m, values);
        source = s.get();
        return s;
    };
    job.onOpen = [&source, typeName, designName](rt::print::ReportModel& model) {
        source->LoadDesign(model, typeName, designName);
    };
    SendToFiles(m, "QUICKSCAN=on");
    const rt::Long response = RunReportJob(job);
    SendToFiles(m, "QUICKSCAN=off");
    return response;
}

} // namespace

DesignedChoices SetDesignedChoices(DesignedChoices choices) {
    return std::exchange(Choices(), std::move(choices));
}

void RunDesignedReport(const DesignedMember& m) {
    ProcedureScope scope;
    FolderKept folder;
    PrepareReportTexts();
    rt::ProgramPrinter().setCopyCount(1);

    rt::querywiz::FieldsQueue queue;
    std::string query;
    if (m.query != DesignedQuery::None) {
        rt::Long error = 0;
        QueryFieldSetUp(queue, error, m.descriptor, m.querySet);
        query = AskQuery(m, queue);
    }

    ReportJob job;
    job.previewFrom = m.alwaysPreview ? PreviewSource::Given : PreviewSource::Ask;
    rt::Long response = ResponseCancelled;
    if (DecidePreview(job)) {
        CallRequest = 0;
        CallResponse = 0;
        // Process-wide use counts: no run closes a file another run still reads.
        FileUse files;
        for (rt::DataFile* f : m.files)
            files.Add(*f);
        files.Open();
        response = RunWithFiles(m, job, {query, 0, 0, &queue});
    }
    HelpFileName = std::string(kDesignerHelpFile);
    RDREPORTEND();
    scope.Respond(response == 0 ? ResponseCancelled : response);
}

} // namespace tdp
