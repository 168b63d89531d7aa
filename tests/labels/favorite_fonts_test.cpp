// Favourite fonts: descriptions, applying stored texts, and the font form's numbering,
// duplicates and cancelled dialog over a real Fonts file.
#include "core/calling.h"
#include "core/files.h"
#include "core/start.h"
#include "engines/browse_window.h"
#include "labels/favorite_fonts.h"
#include "labels/font_windows.h"
#include "runtime/print/report_model.h"
#include "runtime/ui/dialogs.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One row of the Fonts file. Size, colour and style are texts because the file stores them as
// texts, which lets a test put in something that isn't a number.
struct Font {
    rt::Long id;
    const char* face;
    const char* size;
    const char* colour;
    const char* style;
};

// Works on a real Fonts file in a catalogue folder. The helpers open the file for themselves, so
// tests can call them without having it open.
class Fonts_ : public fixture::CatalogueDir {
protected:
    static void Seed(const std::vector<Font>& fonts) {
        tdp::FileUse use{&Fonts};
        use.Open();
        for (const Font& f : fonts) {
            Fonts.Clear();
            FON.FONTID = f.id;
            FON.TYPEFACE = f.face;
            FON.SIZE = f.size;
            FON.COLOUR = f.colour;
            FON.STYLE = f.style;
            ASSERT_EQ(Fonts.Add(), 0) << f.face;
        }
    }
    static void Remove(rt::Long id) {
        tdp::FileUse use{&Fonts};
        use.Open();
        // The id is put in the buffer first because Get looks it up by key. Delete then removes
        // the record that was just read.
        FON.FONTID = id;
        ASSERT_EQ(Fonts.Get(FON_KeyFontID), 0);
        ASSERT_EQ(Fonts.Delete(), 0);
    }
    // Every font as "id|face|size|colour|style", in id order.
    static std::vector<std::string> Rows() {
        tdp::FileUse use{&Fonts};
        use.Open();
        std::vector<std::string> rows;
        // Starts at the beginning of the id key and reads until Next returns something other than
        // 0.
        Fonts.Set(FON_KeyFontID);
        while (Fonts.Next() == 0)
            rows.push_back(std::to_string(FON.FONTID.Scaled()) + "|" + FON.TYPEFACE.str() + "|" +
                           FON.SIZE.str() + "|" + FON.COLOUR.str() + "|" + FON.STYLE.str());
        return rows;
    }
    // Adds a font through the form, the font dialog answered with `answer`; `user` acts on
    // the form if it stays open. Returns CallResponse.
    rt::Long AddThroughDialog(const rt::DialogAnswer& answer,
                              std::function<void(rt::Window*)> user = {}) {
        rt::Long response = 0;
        uitest::RunProgram([&] {
            // These answers last as long as this program, so the dialogs it asked for are copied
            // to asked_ before the block ends.
            rt::ScriptedDialogs dialogs({answer});
            tdp::FileUse use{&Fonts};
            use.Open();
            Fonts.Clear();
            // Started before UpdateFonts, which keeps control while the form is open. Without a
            // user action the form has to close by itself.
            if (user)
                rt::Start([&] {
                    rt::Window* w = uitest::WaitWindow("Adding a Favorite Font");
                    if (w)
                        user(w);
                });
            // Tells UpdateFonts to insert a record, so it has to be set before the call.
            tdp::CallRequest = tdp::InsertRequest;
            tdp::UpdateFonts();
            response = tdp::CallResponse;
            asked_ = dialogs.Asked();
        });
        return response;
    }
    std::vector<rt::DialogRequest> asked_;
};

// Packs a font choice in the fields a dialog answer has: family as the value, points as the number
// and colour as the extra. The ok flag stays at its default, which the tests count on as accepted.
rt::DialogAnswer Chosen(const char* family, int points, int colour, bool bold, bool italic) {
    rt::DialogAnswer a;
    a.value = family;
    a.number = points;
    a.extra = colour;
    a.bold = bold;
    a.italic = italic;
    return a;
}

TEST_F(Fonts_, Descriptions) {
    // The second face is longer than its field and has letters that take two bytes in UTF-8, so
    // cutting by bytes would give a different text from cutting by characters.
    Seed({{1, "Liberation Serif", "12", "255", "700"},
          {2, "Ünïcode Face With A Really Long Name", "123456", "16777215", "20480"}});
    tdp::FileUse use{&Fonts};
    use.Open();
    struct Case {
        rt::Long id;
        std::string text;
    };
    // In the last case the face is cut to 32 characters and loses its trailing blank, leaving 31.
    // A blank, the size and the colour part bring it to 57, and two blanks and the S of "Style"
    // fill it to 60.
    const std::vector<Case> cases = {
        {0, "Default Font"},
        {9, "Default Font"}, // deleted, or never there
        {1, rt::PadChars("Liberation Serif 12  Colour:  255  Style:  700", 60)},
        // the face field holds 32 characters
        {2, "Ünïcode Face With A Really Long 123456  Colour:  16777215  S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(tdp::DescribeFavoriteFont(c.id), c.text);
        // A stored font gives exactly 60 characters, padded or cut, while "Default Font" comes
        // without padding.
        EXPECT_EQ(rt::CharCount(tdp::DescribeFavoriteFont(c.id)),
                  c.text == "Default Font" ? 12u : 60u);
    }
}

TEST_F(Fonts_, AppliedTextsThatAreNoNumbersKeepTheDesign) {
    Seed({{1, "Liberation Sans", "12pt", "0x00FF00", "bold"},
          {2, "Liberation Serif", " 14 ", "16711680", "28672"}});
    tdp::FileUse use{&Fonts};
    use.Open();
    rt::print::FontSpec designed;
    designed.face = "Arial";
    designed.points = 10;
    designed.bold = true;
    rt::print::FontSpec f = designed;
    tdp::ApplyFavoriteFont(1, f);
    // The face is taken even though the other three texts are refused: each field is judged
    // separately. "12pt" leaves 10 points, "0x00FF00" leaves black and "bold" leaves the designed
    // bold.
    EXPECT_EQ(f.face, "Liberation Sans");
    EXPECT_EQ(f.points, 10);
    EXPECT_EQ(f.color, rt::print::kBlack);
    EXPECT_TRUE(f.bold);

    // Starts again from the design, so nothing from font 1 is left in the result.
    f = designed;
    tdp::ApplyFavoriteFont(2, f); // 400 + italic + underline + strike-out, red
    // The blanks around " 14 " don't stop it from being read as a number.
    EXPECT_EQ(f.points, 14);
    EXPECT_EQ(f.color, 0xFF0000u);
    // 28672 is 4096 + 8192 + 16384, the three flags checked on the next line. Nothing is left over
    // for a weight, so the designed bold is switched off.
    EXPECT_FALSE(f.bold);
    EXPECT_TRUE(f.italic && f.underline && f.strikeOut);

    // Neither 0 nor 3 has a record, and the designed font has to come back unchanged in every
    // field.
    for (rt::Long missing : {0, 3}) {
        f = designed;
        tdp::ApplyFavoriteFont(missing, f);
        EXPECT_EQ(f, designed);
    }
}

TEST_F(Fonts_, FirstFontOfAnUnusedFileIsOne) {
    EXPECT_EQ(AddThroughDialog(Chosen("Liberation Mono", 12, 0x112233, true, false)),
              tdp::ResponseCompleted);
    // The colour 0x112233 is stored in decimal as 1122867, and bold is stored as the weight 700.
    EXPECT_EQ(Rows(), std::vector<std::string>{"1|Liberation Mono|12|1122867|700"});
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].title, "Choose Font");
}

TEST_F(Fonts_, DeletedIdsAreNeverGivenAgain) {
    Seed({{1, "A", "8", "0", "400"}, {2, "B", "8", "0", "400"}, {3, "C", "8", "0", "400"}});
    Remove(3);
    // The highest id left is 2, yet the new font gets 4, so the number can't come from the records
    // that remain. Its style 4496 is the weight 400 plus 4096 for italic.
    EXPECT_EQ(AddThroughDialog(Chosen("D", 9, 0, false, true)), tdp::ResponseCompleted);
    // A label still pointing at font 3 must not take the new font.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1|A|8|0|400", "2|B|8|0|400", "4|D|9|0|4496"}));
    // Removes the newest font and one from the middle. The next id is 5, so neither a gap nor the
    // last number given is used again.
    Remove(4);
    Remove(2);
    EXPECT_EQ(AddThroughDialog(Chosen("E", 9, 0, false, false)), tdp::ResponseCompleted);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1|A|8|0|400", "5|E|9|0|400"}));
}

TEST_F(Fonts_, CancelledDialogLeavesNoRecord) {
    Seed({{1, "A", "8", "0", "400"}});
    rt::DialogAnswer cancel;
    cancel.ok = false;
    // No user action is passed: after the cancelled dialog the form closes by itself, and no
    // half-made record may stay behind.
    EXPECT_EQ(AddThroughDialog(cancel), tdp::ResponseCancelled);
    EXPECT_EQ(Rows(), std::vector<std::string>{"1|A|8|0|400"});
}

TEST_F(Fonts_, DuplicateFaceIsRefused) {
    Seed({{1, "Liberation Sans", "10", "0", "400"}});
    bool stayedOpen = false;
    // The script waits for the warning before it looks at the form, then cancels. Without that
    // last click the form would stay open and UpdateFonts would not return.
    EXPECT_EQ(AddThroughDialog(Chosen("Liberation Sans", 10, 0, false, false),
                               [&](rt::Window* w) {
                                   uitest::WaitFor([&] { return !Messages().Asked().empty(); },
                                                   "warning 24");
                                   // Compares the window itself and not just its title, so a form
                                   // that had closed and opened again would not pass.
                                   stayedOpen = uitest::Titled("Adding a Favorite Font") == w;
                                   uitest::Click(w, tdp::kFontCancel);
                               }),
              tdp::ResponseCancelled);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(Messages().Asked().size(), 1u);
    // Looks for the name of the key that refused the record and leaves the rest of the wording
    // free.
    EXPECT_NE(Messages().Asked()[0].text.find("FON:KeyTypeFace"), std::string::npos)
        << Messages().Asked()[0].text;
    EXPECT_EQ(Rows(), std::vector<std::string>{"1|Liberation Sans|10|0|400"});
}

} // namespace

namespace {

// The list opens at the caller's font; Select hands back the highlighted one, the close box
// leaves the caller's id alone.
TEST_F(Fonts_, SelectFontOpensAtTheCallersFont) {
    Seed({{1, "Alpha", "8", "0", "400"},
          {2, "Beta", "9", "0", "400"},
          {3, "Gamma", "9", "0", "400"}});
    // The id handed in, the id expected afterwards and the response expected from the call.
    struct Case {
        const char* name;
        bool select;
        rt::Long id, after, response;
    };
    // Neither case starts from font 1, so a list that simply opened at its first row would show
    // Alpha and fail.
    for (const Case& c : {Case{"Select", true, 2, 2, tdp::ResponseCompleted},
                          Case{"close box", false, 3, 3, tdp::ResponseCancelled}}) {
        SCOPED_TRACE(c.name);
        rt::Long id = c.id;
        rt::Long response = 0;
        std::string highlighted;
        uitest::RunProgram([&] {
            rt::Start([&] {
                rt::Window* w = uitest::WaitWindow("Favorite Fonts");
                if (!w)
                    return;
                // Rows may arrive after the window appears, and reading the highlighted row needs
                // them to be there.
                uitest::WaitFor([&] { return uitest::RowCount(w, tdp::kBrowseList) > 0; });
                // Choice counts rows from 1 and the model from 0, hence the minus 1.
                highlighted =
                    w->Model(tdp::kBrowseList)
                        ->data(
                            w->Model(tdp::kBrowseList)->index(w->Choice(tdp::kBrowseList) - 1, 0))
                        .toString()
                        .toStdString();
                if (c.select)
                    uitest::Click(w, tdp::kBrowseSelect);
                else
                    w->Root()->window()->close();
            });
            tdp::CallRequest = tdp::SelectRequest;
            // Takes the id by reference, so after the call it shows whether the caller's value was
            // changed or left alone.
            tdp::SelectFont(id);
            response = tdp::CallResponse;
        });
        EXPECT_EQ(highlighted, c.id == 2 ? "Beta" : "Gamma");
        EXPECT_EQ(id, c.after);
        EXPECT_EQ(response, c.response);
    }
}

} // namespace
