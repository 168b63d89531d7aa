// The report criteria window: style, preview, custom font and record range.
#include "reports/criteria.h"

#include "core/calling.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "runtime/ui/default_events.h"
#include "runtime/ui/window.h"

namespace tdp {

// Runs the criteria window and tells whether OK closed it. The controls are bound to shared
// globals, which the calling report reads afterwards, so the return value carries only the
// decision. While the window is open, the event loop keeps the selection entry in step with the
// All and Selected buttons.
bool ReportCriteria(const std::string& noun) {
    tdp::ProcedureScope scope;
    // Starts as cancelled, so closing the window in any way other than OK counts as a cancel.
    rt::Long response = tdp::ResponseCancelled;
    {
        rt::Window w("Report Criteria", 224, 95);
        w.SetFont("MS Sans Serif", 8);
        w.SetWindowIcon("RORURE.ICO");
        w.Option(kCriteriaStyle, "Report &Style", tdp::ReportStyle, {4, 4, 76, 65});
        w.Radio(kCriteriaStandard, kCriteriaStyle, "Standard", {9, 17, 60, 10}).Value("Standard");
        w.Radio(kCriteriaBrief, kCriteriaStyle, "Brief", {9, 27, 60, 10}).Value("Brief");
        w.Check(kCriteriaPreview, "Preview", tdp::ReportPreviewFlag, {9, 43, 44, 12});
        w.Check(kCriteriaCustomFont, "Use Custom Font", ReportCustomFont, {9, 55, 70, 12});
        w.Option(kCriteriaInclude, "&Include", tdp::SelectedOrAll, {84, 4, 136, 65});
        w.Radio(kCriteriaAll, kCriteriaInclude, "All", {90, 17, 60, 10}).Value("All");
        w.Radio(kCriteriaSelected, kCriteriaInclude, "Selected", {90, 27, 60, 10})
            .Value("Selected");
        w.Prompt(kCriteriaPrompt, "Select artists that start with:", {90, 40, 124, 10});
        w.Entry(kCriteriaSelection, ReportSelection, "@s30", {90, 52, 124, 12});
        w.Button(kCriteriaOk, "&Ok", {57, 73, 53, 18}).Icon("OK.ICO").Default();
        w.Button(kCriteriaCancel, "Cancel", {113, 73, 53, 18}).Icon("CANCEL.ICO");
        // Called on opening and after each change of the choice, so the entry can be typed in only
        // while "Selected" holds.
        auto includeRule = [&] {
            if (tdp::SelectedOrAll == std::string_view("Selected")) {
                w.Enable(kCriteriaSelection);
            } else {
                // Any other value, a blank one included, becomes "All", so the report finds one of
                // the two known words; Display then shows the change.
                tdp::SelectedOrAll = "All";
                w.Disable(kCriteriaSelection);
            }
            w.Display();
        };
        w.Open();
        rt::RestoreWindowPosition(w, ".\\POSITION.INI", "ReportCriteria");
        while (auto ev = w.Accept()) {
            switch (ev->event) {
            case rt::Event::OpenWindow:
                // The text given at creation only holds the place; with the noun "albums" it
                // becomes "Select albums that start with:".
                w.SetText(kCriteriaPrompt, "Select " + noun + " that start with:");
                includeRule();
                w.Select(kCriteriaStandard);
                break;
            case rt::Event::Accepted:
                if (ev->control == kCriteriaInclude || ev->control == kCriteriaAll ||
                    ev->control == kCriteriaSelected)
                    includeRule();
                if (ev->control == kCriteriaOk) {
                    response = tdp::ResponseCompleted;
                    // Closing is posted, not done at once: the loop runs on until Accept returns
                    // nothing, so OK and Cancel both reach the saving of the window position.
                    w.Post(rt::Event::CloseWindow);
                }
                if (ev->control == kCriteriaCancel)
                    w.Post(rt::Event::CloseWindow);
                break;
            default:
                // Back at the front the selection keeps what is typed in it.
                rt::DefaultEvent(w, *ev, rt::FocusRefresh::None);
                break;
            }
        }
        rt::SaveWindowPosition(w, ".\\POSITION.INI", "ReportCriteria");
    }
    scope.Respond(response);
    return response == tdp::ResponseCompleted;
}

} // namespace tdp
