// UpdateTDPTips: the tip of the day, and in maintenance mode the record form of the tips.
#include "catalogue/lookups/lookups.h"
#include "core/procedure_names.h"
#include "engines/record_form.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/window.h"

#include <string>

namespace tdp {

namespace {

// Tip numbers wrap by the count of tips, not by the highest number.
rt::Long TipCount() {
    return static_cast<rt::Long>(TDPTips.Records());
}

// Whether the file holds a tip to show.
bool AnyTip() {
    FileUse use{&TDPTips};
    use.Open();
    return TipCount() > 0;
}

// The first tip numbered n or above; false when there is none.
bool ReadTipFrom(rt::Long n) {
    TIP.ID = n;
    TDPTips.SetAt(TIP_KEYID);
    return TDPTips.Next() == 0;
}

// The last tip numbered n or below.
bool ReadTipUpTo(rt::Long n) {
    TIP.ID = n;
    TDPTips.SetAt(TIP_KEYID);
    return TDPTips.Previous() == 0;
}

void Opened(RecordForm&, rt::Window& w) {
    if (DbgMode != 0) {
        // Maintenance: the tips themselves are written; the caller's record is shown.
        w.Unhide(kTipOk);
        w.Enable(kTipText);
        w.SetReadOnly(kTipText, false);
        w.Hide(kTipBack);
        w.Hide(kTipNext);
        return;
    }
    const rt::Long last = rt::GetIniLong(SettingsFileName.str(), "Settings", "Tip", 1);
    if (!ReadTipFrom(last < TipCount() ? last + 1 : 1))
        w.Post(rt::Event::CloseWindow);
}

bool Departures(RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
    if (ev.event != rt::Event::Accepted || ev.inAcceptAll)
        return false;
    switch (ev.control) {
    case kTipNext:
        // The read is not checked: with no tip found the text stays while the number moves.
        ReadTipFrom(TIP.ID < TipCount() ? TIP.ID + 1 : 1);
        w.Display();
        return true;
    case kTipBack:
        ReadTipUpTo(TIP.ID == 1 ? TipCount() : TIP.ID - 1);
        w.Display();
        return true;
    case kTipClose:
        rt::PutIni(SettingsFileName.str(), "Settings", "ShowTips", ShowTips ? "1" : "0");
        rt::PutIni(SettingsFileName.str(), "Settings", "Tip", std::to_string(TIP.ID));
        form.PressCancel();
        return true;
    default:
        return false;
    }
}

const RecordFormMember& Member() {
    static const RecordFormMember m = [] {
        RecordFormMember m;
        m.name = tdp::kUpdateTDPTips;
        m.file = &TDPTips;
        m.title = "";
        m.width = 249;
        m.height = 137;
        m.helpKeyword = "UpdateTDPTips";
        m.controls = [](rt::Window& w) {
            w.SetFont("MS Sans Serif", 8);
            w.Box(kTipBox, {4, 4, 241, 108});
            w.TextBox(kTipText, TIP.TIP, {40, 22, 198, 84}).Font("Arial", 10).ReadOnly();
            w.String(kTipHeading, "Tunedeck Pro Tip of the Day...", {40, 9, 198, 10})
                .Font("MS Sans Serif", 10, true);
            w.Image(kTipPicture, "bulb.gif", {10, 10, 24, 30});
            w.Button(kTipOk, "&Ok", {96, 117, 45, 14}).Icon("OK.ICO").Hide();
            w.Check(kTipShowAtStart, "Show tips at start up", ShowTips, {6, 119, 86, 10});
            w.Button(kTipClose, "Cl&ose", {200, 117, 45, 14}).Icon("close.ico").Default();
            w.Button(kTipBack, "&Back", {100, 117, 45, 14});
            w.Button(kTipNext, "&Next", {150, 117, 45, 14});
        };
        m.firstField = kTipText;
        m.okButton = kTipOk;
        m.fields = {{kTipText, "TIP:TIP"}};
        m.dittoKey = rt::key::CtrlApostrophe;
        m.dittoControl = kTipText;
        m.numberKey = &TIP_KEYID;
        m.uniqueKeys = {{&TIP_KEYTIP, "Tips"}, {&TIP_KEYID, "ID"}};
        m.readErrorSubject = "TDPTips";
        m.snapshot = RelationSnapshotEmpty;
        m.update = RelationUpdateTDPTips;
        m.remove = RelationDeleteTDPTips;
        m.opened = Opened;
        m.event = Departures;
        return m;
    }();
    return m;
}

} // namespace

void UpdateTDPTips() {
    // A new catalogue has no tips: the tip of the day then opens no window at all rather
    // than an empty one that closes again at once.
    if (DbgMode == 0 && !AnyTip()) {
        ProcedureScope scope; // nothing shown: the response is Cancelled
        return;
    }
    RunRecordForm(Member());
}

} // namespace tdp
