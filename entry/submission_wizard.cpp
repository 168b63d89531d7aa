// The submission wizard.
//
// The album buffer is shared with every window, and this wizard may wait on a page for as
// long as the user likes: it keeps the chosen album by its id and reads it again where it
// needs it (the CD check, Finish). What the CD check read from the disc is kept beside it.
#include "entry/submission_wizard.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/settings_writer.h"
#include "core/start.h"
#include "entry/read_cd_information.h"
#include "entry/submission_file.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/default_events.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

#include <initializer_list>
#include <optional>
#include <vector>

namespace tdp {

namespace {

constexpr int kSteps = 4;
// Page controls are placed in window units: the pages start right of the picture.
constexpr int kTextX = 86, kTextW = 248, kLine = 9;

constexpr const char* kAgreementLines[] = {
    "Thank you for submitting CD information to the internet CD database (CDDB).  The CDDB is "
    "a community effort and depends on the voluntary cooperation of users like you. ",
    "",
    "Before submitting data to the CDDB, please take note of the following:",
    "",
    "1) Submit ONLY if your CD was NOT found in the CDDB, or the information was erroneous or "
    "incomplete and therefore need to be revised.  That is, you should perform a lookup "
    "first.  If you find no match, enter the data yourself then submit it.",
    "2) Please completely fill out the disc artist, title, and track titles.  Do not leave "
    "blank track titles (unless they are supposed to be blank).",
    "3) Please verify that all information are correct.  Check your spellings, etc.  Keep in "
    "mind that the data you submit will be used by everyone, but there is no way for this "
    "program or the CDDB server to verify that the data you submit are actually correct.",
    "4) You need to supply your e-mail address so that if your submission is rejected, the "
    "server can contact you and let you know what the problem was.  Your e-mail will be used "
    "for this purpose ONLY.",
    "5) Since the submission is via e-mail, you also need to supply the name of your SMTP "
    "server (for sending mail).  This is usually something like smtp.example.net.",
    "",
    "Press FINISH to proceed.",
};

std::string AgreementText() {
    std::string text;
    for (const char* line : kAgreementLines)
        text += std::string(text.empty() ? "" : "\r\n") + line;
    return text;
}

std::vector<std::string> CategoryChoices() {
    std::vector<std::string> choices;
    for (std::string_view rest = kCategoryChoices; !rest.empty();) {
        const std::size_t bar = rest.find('|');
        choices.emplace_back(rest.substr(0, bar));
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    return choices;
}

// What the CD check read from the album's own disc.
struct DiscFields {
    std::string identifier, discId, query;
    rt::Long totalTime = 0;
};

struct Wizard {
    rt::Window& w;
    int step = 1;
    rt::FixedText<128> email{};
    rt::FixedText<80> server{};
    rt::FixedText<20> category{};
    rt::Byte revision = 0;
    std::string agreement = AgreementText();
    // The chosen album: its id and what step 1 shows of it.
    rt::Long albumId = 0;
    rt::Long categoryId = 0;
    rt::FixedText<50> artist{}, album{};
    rt::FixedText<20> fileNumber{};
    std::optional<DiscFields> disc{};

    void TakeAlbum() {
        albumId = ALB.AlbumID;
        categoryId = static_cast<rt::Long>(ALB.CategoryID.Scaled());
        artist = ALB.Artist.str();
        album = ALB.Album.str();
        fileNumber = ALB.FileNumber.str();
        disc.reset();
    }

    // The chosen album into the album buffer, with what the disc gave it.
    bool ReadAlbum() {
        Album.Clear();
        ALB.AlbumID = albumId;
        if (Album.Get(ALB_KEYALBUMID) != 0) {
            rt::Message("The selected album could not be read.\r" + rt::ErrorText() + ".",
                        "Error " + std::to_string(rt::ErrorCode()), rt::Icon::Stop);
            return false;
        }
        categoryId = static_cast<rt::Long>(ALB.CategoryID.Scaled());
        if (disc) {
            ALB.CDIdentifier = disc->identifier;
            ALB.XCCD = disc->discId;
            ALB.CDDBSTRING = disc->query;
            ALB.TotalTime = disc->totalTime;
        }
        return true;
    }

    void DefaultAlbum() {
        if (Album.Records() == 0) {
            rt::Message("No albums in database.\r" + rt::ErrorText() + ".",
                        "Error " + std::to_string(rt::ErrorCode()), rt::Icon::Stop);
            w.Post(rt::Event::CloseWindow);
        }
        if (ReadCDInformation(kSilentQuickRead, 0)) {
            const std::string identifier = ALB.CDIdentifier.str();
            Album.Clear();
            ALB.CDIdentifier = identifier;
            if (Album.Get(ALB_KEYCDIDENTIFIER) == 0 && ALB.CDIdentifier == identifier) {
                TakeAlbum();
                return;
            }
        }
        Album.Set();
        if (Album.Previous() == 0) {
            TakeAlbum();
            return;
        }
        rt::Message("Error retrieving default album.\r" + rt::ErrorText() + ".",
                    "Error " + std::to_string(rt::ErrorCode()), rt::Icon::Stop);
        w.Post(rt::Event::CloseWindow);
    }

    void SelectDifferentAlbum() {
        CallRequest = SelectRequest;
        CallProcedure(kSelectAlbum);
        if (CallResponse == ResponseCancelled)
            DefaultAlbum();
        else
            TakeAlbum();
        CallResponse = ResponseCancelled;
        w.Display();
    }

    void ShowStep() {
        w.SetChoice(kSubmissionSheet, step);
        w.Enable(kSubmissionBack, step > 1);
        w.Enable(kSubmissionNext, step < kSteps);
        w.SetDefault(step < kSteps ? kSubmissionNext : kSubmissionFinish);
        w.Display();
        // The focus must not stay on a control of the page just hidden.
        w.Select(step == 2       ? kSubmissionEmail
                 : step < kSteps ? kSubmissionNext
                                 : kSubmissionRevision);
    }

    void Back() {
        w.Disable(kSubmissionFinish);
        step = step > 1 ? step - 1 : 1;
        ShowStep();
    }

    // False when the album cannot go on: another disc is in the drive, or the album is gone.
    bool CheckDisc() {
        if (!ReadAlbum())
            return false; // gone meanwhile: another album must be chosen
        if (!ALB.CDDBSTRING.empty())
            return true;
        const std::string kept = ALB.CDIdentifier.str();
        const std::string keptDiscId = ALB.XCCD.str();
        const rt::Long keptTime = ALB.TotalTime;
        const bool read = ReadCDInformation(kQuickRead, 0) != 0;
        if (ALB.CDIdentifier != kept) {
            // Nothing of the other disc may stay: its id would go out with this album.
            ALB.CDIdentifier = kept;
            ALB.XCCD = keptDiscId;
            ALB.TotalTime = keptTime;
            ALB.CDDBSTRING.Clear();
            rt::Message("To submit this CD, more information is required.  Insert the selected "
                        "CD, and press the Next button again.",
                        "Information Required", rt::Icon::Exclamation);
            return false;
        }
        if (read)
            disc = DiscFields{ALB.CDIdentifier.str(), ALB.XCCD.str(), ALB.CDDBSTRING.str(),
                              ALB.TotalTime};
        return true;
    }

    void PresetFromAlbum() {
        FileUse use{&Categories};
        use.Open();
        const CategoriesRecord saved = CAT;
        Categories.Clear();
        CAT.CategoryID = categoryId;
        std::optional<std::string> name;
        if (Categories.Get(CAT_KeyCategoryID) == 0)
            name = CAT.Category.str();
        CAT = saved;
        category = PresetCategory(name ? &*name : nullptr);
        // The list shows the catalogue's spelling of the preset ("JAZZ"), so that what is
        // shown is what is written.
        std::vector<std::string> items = CategoryChoices();
        for (std::string& item : items)
            if (rt::Lower(item) == rt::Lower(category.str()))
                item = category.str();
        w.SetItems(kSubmissionCategory, items);
    }

    void Next() {
        w.Update();
        const int left = step;
        step = step < kSteps ? step + 1 : kSteps;
        w.Disable(kSubmissionFinish);
        ShowStep();
        if (left == 1 && !CheckDisc()) {
            Back();
        } else if (left == 2) {
            PresetFromAlbum();
            w.Display();
        } else if (left == 3) {
            w.Enable(kSubmissionFinish);
            w.Select(kSubmissionFinish);
        }
    }

    // Shows the entry's step and puts the focus on it.
    void FocusOn(int entry) {
        step = 2;
        w.Disable(kSubmissionFinish);
        ShowStep();
        w.Select(entry);
    }

    // False when an entry still needs the user.
    bool Checked() {
        const std::string_view address = rt::Trim(email.str());
        const std::string_view host = rt::Trim(server.str());
        if (host.empty() || host.find(kPlaceholderWord) != std::string_view::npos) {
            FocusOn(kSubmissionServer);
            return false;
        }
        if (address.empty() || address.find(kPlaceholderWord) != std::string_view::npos ||
            !UsableMailAddress(address)) {
            FocusOn(kSubmissionEmail);
            return false;
        }
        return true;
    }

    // True when the wizard is done.
    bool Finish() {
        w.Update();
        if (!Checked())
            return false;
        const std::string address(rt::Trim(email.str()));
        const std::string host(rt::Trim(server.str()));
        const std::string other(kLookupIniFile);
        SettingsWriter ini;
        ini.Put("CDDBCategory", category.str());
        ini.Put("EmailAddress", address);
        ini.PutOther(other, kSettingsSection, "EmailAddress", address);
        ini.Put("SMTPServer", host);
        ini.PutOther(other, kSettingsSection, "SMTPServer", host);
        ini.PutOther(other, kSettingsSection, "CDDBCategory", DatabaseCategory(category.str()));
        ini.PutOther(other, kSettingsSection, "Revision", std::to_string(revision));
        // The mailer reads these: with older values it would send under the wrong name.
        if (ini.ReportFailure() || !ReadAlbum())
            return false;
        WriteCDDBSubmission();
        return true;
    }
};

void Page(rt::Window& w, int tab, int& next, const char* title,
          std::initializer_list<const char*> lines) {
    w.String(next++, title, {kTextX, 8, kTextW, kLine}).Font("MS Sans Serif", 8, true).In(tab);
    int y = 24;
    for (const char* line : lines) {
        w.String(next++, line, {kTextX, y, kTextW, kLine}).In(tab);
        y += kLine;
    }
}

void Controls(Wizard& z) {
    rt::Window& w = z.w;
    w.SetFont("MS Sans Serif", 8);
    w.SetWindowIcon("WIZARD.ICO");
    w.Image(kSubmissionPicture, "cddbwiz1.gif", {4, 4, 70, 124});
    w.Sheet(kSubmissionSheet, {78, 4, 262, 124}, true);
    w.Tab(kSubmissionStep1, kSubmissionSheet, "1");
    w.Tab(kSubmissionStep2, kSubmissionSheet, "2");
    w.Tab(kSubmissionStep3, kSubmissionSheet, "3");
    w.Tab(kSubmissionStep4, kSubmissionSheet, "4");

    int n = kSubmissionFirstText;
    Page(w, kSubmissionStep1, n, "Step 1:  Select the CD and press Next.",
         {"This wizard will submit your CD information to the CDDB Database.",
          "An internet connection and valid email address is required."});
    const int s1 = kSubmissionStep1;
    w.Prompt(n++, "Artist:", {kTextX, 52, 50, 10}).In(s1);
    w.Entry(kSubmissionArtist, z.artist, "@s50", {138, 51, 180, 10}).ReadOnly().In(s1);
    w.Prompt(n++, "Album:", {kTextX, 66, 50, 10}).In(s1);
    w.Entry(kSubmissionAlbum, z.album, "@s50", {138, 65, 180, 10}).ReadOnly().In(s1);
    w.Prompt(n++, "File Number:", {kTextX, 80, 50, 10}).In(s1);
    w.Entry(kSubmissionFileNumber, z.fileNumber, "@s20", {138, 79, 80, 10}).ReadOnly().In(s1);
    w.Button(kSubmissionSelectAlbum, "Select a Different Album", {138, 96, 100, 14}).In(s1);

    const int s2 = kSubmissionStep2;
    Page(w, s2, n, "Step 2:  Confirm your valid email address.",
         {"Your email address and email server is required."});
    w.Prompt(n++, "Email Address:", {kTextX, 50, 80, 10}).In(s2);
    w.Entry(kSubmissionEmail, z.email, "@s128", {168, 49, 160, 10}).In(s2);
    w.Prompt(n++, "SMTP (Email) Server:", {kTextX, 66, 80, 10}).In(s2);
    w.Entry(kSubmissionServer, z.server, "@s80", {168, 65, 160, 10}).In(s2);

    const int s3 = kSubmissionStep3;
    Page(w, s3, n, "Step 3:  Confirm the CDDB category.",
         {"If your category database does not contain the same categories as",
          "the CDDB server, a valid alternative must be selected."});
    w.Prompt(n++, "CDDB Category:", {kTextX, 58, 60, 10}).In(s3);
    w.DropList(kSubmissionCategory, rt::Bind(z.category), {148, 57, 90, 12}).In(s3);
    w.SetItems(kSubmissionCategory, CategoryChoices());

    const int s4 = kSubmissionStep4;
    Page(w, s4, n, "Step 4:  Read the CDDB submission agreement.", {});
    w.TextBox(kSubmissionAgreement, z.agreement, {kTextX, 22, 246, 74}).ReadOnly().In(s4);
    w.Prompt(n++, "If submitting a change, enter the revision number:", {kTextX, 104, 180, 10})
        .In(s4);
    w.Spin(kSubmissionRevision, z.revision, 0, 9, {270, 103, 26, 12}).In(s4);

    w.Button(kSubmissionCancel, "Cancel", {130, 132, 50, 14}).Icon("CANCEL.ICO");
    w.Button(kSubmissionBack, "&Back", {184, 132, 50, 14});
    w.Button(kSubmissionNext, "&Next", {236, 132, 50, 14});
    w.Button(kSubmissionFinish, "&Finish", {288, 132, 50, 14}).Icon("OK.ICO");
}

} // namespace

std::string PresetCategory(const std::string* categoryName) {
    if (!categoryName)
        return "Rock";
    const std::string lower = rt::Lower(rt::RTrim(*categoryName));
    for (const char* known : {"rock", "soundtrack", "misc", "new age", "reggae", "jazz", "country",
                              "blues", "classical", "data", "folk"})
        if (lower == known)
            return std::string(rt::CutChars(rt::RTrim(*categoryName), 20));
    return "Rock";
}

std::string DatabaseCategory(std::string_view chosen) {
    const std::string lower = rt::Lower(rt::RTrim(chosen));
    for (const char* same :
         {"rock", "soundtrack", "reggae", "jazz", "country", "blues", "classical", "data", "folk"})
        if (lower == same)
            return lower;
    if (lower == "new age" || lower == "newage")
        return "newage";
    return "misc";
}

bool UsableMailAddress(std::string_view address) {
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u >= 127 || c == '<' || c == '>' || c == ' ')
            return false;
    }
    return true;
}

void CDDBSubmissionWizard() {
    ProcedureScope scope;
    FileUse use{&Album, &Categories, &Tunedeck};
    use.Open();

    rt::Window w("Update Album", 342, 152);
    Wizard z{w};
    Controls(z);
    w.SetTimer(100);
    const std::string positions = PositionFileName.str();
    const std::string settings = SettingsFileName.str();
    z.email = rt::GetIni(settings, kSettingsSection, "EmailAddress", kPlaceholderAddress);
    z.server = rt::GetIni(settings, kSettingsSection, "SMTPServer", kPlaceholderServer);
    z.category = rt::GetIni(settings, kSettingsSection, "CDDBCategory", "rock");
    w.Disable(kSubmissionFinish);
    z.DefaultAlbum();
    w.Open();
    rt::RestoreWindowPosition(w, positions, "CDDBSubmissionWizard");
    z.ShowStep();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            w.Select(kSubmissionNext);
            break;
        case rt::Event::Accepted:
            switch (ev->control) {
            case kSubmissionNext:
                z.Next();
                break;
            case kSubmissionBack:
                w.Update();
                z.Back();
                break;
            case kSubmissionSelectAlbum:
                z.SelectDifferentAlbum();
                break;
            case kSubmissionFinish:
                if (z.Finish())
                    w.Post(rt::Event::CloseWindow);
                break;
            case kSubmissionCancel:
                w.Post(rt::Event::CloseWindow);
                break;
            default:
                break;
            }
            break;
        case rt::Event::Timer:
            break;
        default:
            rt::DefaultEvent(w, *ev, rt::FocusRefresh::None);
            break;
        }
    }
    rt::SaveWindowPosition(w, positions, "CDDBSubmissionWizard");
}

} // namespace tdp
