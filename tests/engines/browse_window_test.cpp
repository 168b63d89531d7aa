// The browse window over real data files in a folder of its own: what the user does on the
// list (keys, mouse, scroll bar, resizing) reaches the engine and what the engine decides
// shows on the list; select mode, the kept list format, and one whole run from the frame's
// menu through the real category form. The user is another cooperative thread.
#include "catalogue/albums/album_browse_member.h"
#include "catalogue/lookups/lookups.h"
#include "catalogue/picklists/select_lists.h"
#include "catalogue/playlists/playlists.h"
#include "catalogue/songs/browse_songs.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/warnings.h"
#include "engines/browse_window.h"
#include "runtime/base/message.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "shell/main_frame.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using uitest::Click;
using uitest::Type;
using uitest::WaitFor;
using uitest::WaitWindow;

using fixture::Stopped;

// The cast gives null when the control is no tree view, and the helpers below use the result
// unchecked.
QTreeView* ListView(rt::Window* w) {
    return qobject_cast<QTreeView*>(w->Widget(tdp::kBrowseList));
}

// The thumb bar is a sibling of the list, not a part of it. Searching only the direct children of
// the parent keeps the tree view's own scroll bars, which lie deeper, out of the result.
QScrollBar* ThumbBar(rt::Window* w) {
    return ListView(w)->parentWidget()->findChild<QScrollBar*>(QString(),
                                                               Qt::FindDirectChildrenOnly);
}

// Lets the browse's thread take every event queued for it.
void Settle(rt::Long thread) {
    // A thread without a queue counts as settled, so the wait also ends when the browse has
    // already closed.
    WaitFor(
        [thread] {
            auto* q = rt::detail::Queue(thread);
            return !q || q->empty();
        },
        "the browse to take its events");
    // An empty queue only says that the last event was taken. One more turn for the other
    // cooperative threads lets its handling go on before the caller looks at the list.
    rt::Yield();
}

// sendEvent delivers the press before it returns, so the event can live on the stack. What the
// engine does about it comes later on the browse's own thread, which is why callers follow a key
// with Settle.
void Key(rt::Window* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
         const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(ListView(w), &press);
}

// `row` counts from 1, as the engine and the list's choice do, while the model counts from 0.
// visualRect answers in viewport coordinates, so the event goes to the viewport and not to the
// view. For a row that is not there the rectangle is empty and the event lands at the viewport's
// top left corner; the empty-file case clicks that way.
void Mouse(rt::Window* w, QEvent::Type type, Qt::MouseButton button, int row) {
    QTreeView* view = ListView(w);
    const QPoint at = view->visualRect(view->model()->index(row - 1, 0)).center();
    QMouseEvent e(type, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), button, button,
                  Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &e);
}

// What the list shows.
struct Seen {
    // The first column only, with the blanks around it trimmed.
    std::vector<std::string> rows;
    // Empty when no row is highlighted.
    std::string highlighted;
    // The lines the list has room for, which can be more than the rows it holds.
    int visible = 0;
    bool scrollBar = false;
    // The scroll bar's position, 0 at the first record and 100 at the last.
    int thumb = 0;
};

// Takes a copy of everything the tests compare, so the result outlives the window. It has to be
// called while the window is still open.
Seen Look(rt::Window* w) {
    Seen s;
    rt::ListModel* m = w->Model(tdp::kBrowseList);
    for (int r = 0; r < m->rowCount(); ++r)
        s.rows.push_back(m->CellText(r, 0).trimmed().toStdString());
    // The choice counts from 1. Zero or a value past the rows leaves `highlighted` empty instead
    // of indexing outside the vector.
    const int c = w->Choice(tdp::kBrowseList);
    if (c >= 1 && c <= static_cast<int>(s.rows.size()))
        s.highlighted = s.rows[static_cast<std::size_t>(c - 1)];
    s.visible = w->VisibleRows(tdp::kBrowseList);
    // isHidden tells whether the bar itself was hidden, whereas isVisible would also be false when
    // a parent is not on screen.
    s.scrollBar = !ThumbBar(w)->isHidden();
    s.thumb = ThumbBar(w)->value();
    return s;
}

// A catalogue folder as the current directory, messages answered from a script.
class BrowseWindowTest : public fixture::CatalogueDir {
public:
    // The browses are registered by name here because CallBrowse reaches them through
    // CallProcedure with a string. The settings name is relative, so it counts from the current
    // directory.
    void SetUp() override {
        uitest::App();
        CatalogueDir::SetUp();
        tdp::SettingsFileName = ".\\DIDod98.INI";
        tdp::RegisterBrowses();
    }
    void TearDown() override {
        // A test may stand in for the form; the real one comes back for the next.
        tdp::RegisterProcedure("UpdateCategories", tdp::UpdateCategories);
        CatalogueDir::TearDown();
    }

    // Numbers the records from 1 in the order given, so with Forty() "a01" gets 1, "r02" gets 22
    // and "s10" gets 40; later checks count on this. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    static void SeedCategories(const std::vector<std::string>& names) {
        tdp::FileUse use{&Categories};
        use.Open();
        int id = 0;
        for (const std::string& name : names) {
            // Cleared for each record, so that nothing of the one before is carried into the next.
            Categories.Clear();
            CAT.CategoryID.SetScaled(++id);
            CAT.Category = name;
            ASSERT_EQ(Categories.Add(), 0) << name;
        }
    }

    // Calls the browse on the program's thread while `user` acts on its window from another
    // thread; `user` ends by closing the browse.
    void CallBrowse(const std::string& title, rt::Long request,
                    const std::function<void(rt::Window*, rt::Long browse)>& user,
                    const char* procedure = "BrowseCategories") {
        uitest::RunProgram([&] {
            // Taken before the second thread starts, since inside that thread rt::Thread() would
            // name the user's thread and not the browse's.
            const rt::Long browse = rt::Thread();
            // The user has to be started first: CallProcedure below holds this thread until the
            // browse closes, and nobody would be there to close it.
            rt::Start([&, browse] {
                rt::Window* w = WaitWindow(title);
                if (!w) {
                    // Without the window `user` cannot run, so the browse is told to close here;
                    // otherwise the call could wait for good.
                    rt::Post(rt::Event::CloseWindow, 0, browse);
                    return;
                }
                // The events of opening are handled first, so that `user` finds a filled list.
                Settle(browse);
                user(w, browse);
            });
            // The request and the response travel in globals. The request is set right before the
            // call and the response copied right after it, before another call can change either.
            tdp::CallRequest = request;
            tdp::CallProcedure(procedure);
            response_ = tdp::CallResponse;
        });
    }

protected:
    // What the last CallBrowse answered; 0 until one has run.
    rt::Long response_ = 0;
};

// ---- the list forwards what the user does ---------------------------------------------------

// "a01".."a10", "b01".."b10", "r01".."r10", "s01".."s10": index i is the i-th in key order.
std::vector<std::string> Forty() {
    // The index is ten times the letter's place plus i - 1: "r01" is 2 * 10 + 0 = 20 and "s10" is
    // 3 * 10 + 9 = 39. The leading zero keeps "a02" before "a10" when sorted as text, and the gap
    // between b and r leaves letters such as q without a record.
    std::vector<std::string> out;
    for (char letter : {'a', 'b', 'r', 's'})
        for (int i = 1; i <= 10; ++i)
            out.push_back(letter + std::string(i < 10 ? "0" : "") + std::to_string(i));
    return out;
}

// One step of the user's.
struct Act {
    enum What {
        Up,
        Down,
        PgUp,
        PgDn,
        Home,
        End,
        Typed,
        Insert,
        Delete,
        CtrlEnter,
        Double,
        Right,
        Thumb,
        Taller
    } what;
    // Left at 0 by the steps that take no argument.
    int arg = 0; // the typed character, the row clicked, the thumb position
};

// Where the page should stand, as indexes into the names: the first row shown and the
// highlighted one (-1: an empty page), for a list of `v` visible rows.
struct Expect {
    int first = 0;
    int highlighted = 0;
};

// One run of the browse: the records in the file, the user's steps, and the state the window must
// be in afterwards.
struct ForwardCase {
    const char* name;
    // These must be given in key order, because the indexes in Expect are used on this vector to
    // build the page that should show.
    std::vector<std::string> names;
    std::vector<Act> acts;
    // A function of `v`, because the number of lines is known only once the window is open, and
    // the Taller step changes it.
    std::function<Expect(int v)> expect;
    // An insert shows as "1 " with nothing after the blank, since the new record has no name yet.
    // Left empty, the case asserts that the form was not called at all.
    std::vector<std::string> formCalls = {}; // "request highlighted-name"
    // The popup item chosen, counted from 1; 0 closes the popup without a choice.
    int popupAnswer = 0;
    // Left empty, the popups asked are not checked; it does not assert that none opened.
    std::string popupText = {}; // the popup asked, when one opened
};

// googletest finds this by argument lookup and prints the case's name in a failure instead of the
// bytes of the struct.
void PrintTo(const ForwardCase& c, std::ostream* os) {
    *os << c.name;
}

class Forwarding : public BrowseWindowTest, public ::testing::WithParamInterface<ForwardCase> {};

TEST_P(Forwarding, UserActionsReachTheEngineAndItsPageShows) {
    const ForwardCase& c = GetParam();
    SeedCategories(c.names);
    Categories.Close();
    std::vector<std::string> calls;
    tdp::RegisterProcedure("UpdateCategories", [&calls] {
        tdp::ProcedureScope scope; // a form that answers Cancel at once
        calls.push_back(std::to_string(scope.Request()) + " " + CAT.Category.str());
    });
    // One answer is enough, as no case opens more than one popup.
    rt::ScriptedDialogs dialogs({rt::DialogAnswer{true, "", c.popupAnswer}});
    Seen seen;
    // Both start as true, so the empty-file case passes only when the buttons were really found
    // disabled.
    bool changeEnabled = true, deleteEnabled = true;
    CallBrowse("Categories", 0, [&](rt::Window* w, rt::Long browse) {
        for (const Act& a : c.acts) {
            switch (a.what) {
            case Act::Up:
                Key(w, Qt::Key_Up);
                break;
            case Act::Down:
                Key(w, Qt::Key_Down);
                break;
            case Act::PgUp:
                Key(w, Qt::Key_PageUp);
                break;
            case Act::PgDn:
                Key(w, Qt::Key_PageDown);
                break;
            case Act::Home:
                Key(w, Qt::Key_Home);
                break;
            case Act::End:
                Key(w, Qt::Key_End);
                break;
            case Act::Typed:
                // The key code and the text are both filled in, as a keyboard would do: 'r' - 'a'
                // is 17, and Key_A + 17 is Key_R, with "r" as the text.
                Key(w, Qt::Key_A + (a.arg - 'a'), Qt::NoModifier, QString(QChar(a.arg)));
                break;
            case Act::Insert:
                Key(w, Qt::Key_Insert);
                break;
            case Act::Delete:
                Key(w, Qt::Key_Delete);
                break;
            case Act::CtrlEnter:
                Key(w, Qt::Key_Return, Qt::ControlModifier);
                break;
            case Act::Double: // as the mouse does it: the press picks the row first
                Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, a.arg);
                Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, a.arg);
                // The browse must have moved its highlight to the row pressed before the double
                // click arrives, or the change could go to the row highlighted earlier.
                Settle(browse);
                Mouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, a.arg);
                break;
            case Act::Right:
                Mouse(w, QEvent::MouseButtonPress, Qt::RightButton, a.arg);
                break;
            case Act::Thumb:
                // setValue moves the bar but does not emit sliderReleased, the signal that ends a
                // real drag, so it is emitted by hand.
                ThumbBar(w)->setValue(a.arg);
                emit ThumbBar(w)->sliderReleased();
                break;
            case Act::Taller: {
                // The row count is compared with the lines before the resize, so this step needs
                // more records than lines. With a shorter list the count could not grow past
                // `before` and the wait would run out.
                const int before = w->VisibleRows(tdp::kBrowseList);
                rt::Rect r = w->GetWindowRect();
                r.h += 60;
                w->SetWindowRect(r);
                // The new size takes effect through later events, and the queue may be empty
                // before they come. Settle alone could return too early, so the wait is for the
                // rows themselves.
                WaitFor([&] { return w->Model(tdp::kBrowseList)->rowCount() > before; },
                        "more rows after the resize");
                break;
            }
            }
            // Each step is carried through before the next, which then acts on the page the engine
            // has just shown.
            Settle(browse);
        }
        // Read before the close is posted, while the window and its controls still exist.
        seen = Look(w);
        changeEnabled = !w->Disabled(tdp::kBrowseChange);
        deleteEnabled = !w->Disabled(tdp::kBrowseDelete);
        rt::Post(rt::Event::CloseWindow, 0, browse);
    });

    const int v = seen.visible;
    // The cases count on this much room: the double click needs a third row, and two Downs must
    // not scroll.
    ASSERT_GE(v, 3) << "the list is too short for these cases";
    const Expect e = c.expect(v);
    const int n = static_cast<int>(c.names.size());
    std::vector<std::string> page;
    // The page runs from `first` for v rows or to the last name, whichever comes first. With v =
    // 8, End expects 32 to 39, and two names give just those two. A highlight of -1 stops the loop
    // at once and leaves the page empty.
    for (int i = e.first; e.highlighted >= 0 && i < std::min(n, e.first + v); ++i)
        page.push_back(c.names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(seen.rows, page);
    EXPECT_EQ(seen.highlighted,
              e.highlighted < 0 ? "" : c.names[static_cast<std::size_t>(e.highlighted)]);
    // Exactly as many records as lines already counts as a full page. As v is at least 3, the case
    // with two records expects no bar.
    EXPECT_EQ(seen.scrollBar, n >= v) << "the scroll bar shows only with a full page";
    // The thumb is checked at the two ends only; between them its position is not asserted.
    if (n >= v && e.highlighted == 0) {
        EXPECT_EQ(seen.thumb, 0);
    }
    if (n >= v && e.highlighted == n - 1) {
        EXPECT_EQ(seen.thumb, 100);
    }
    EXPECT_EQ(changeEnabled, n > 0);
    EXPECT_EQ(deleteEnabled, n > 0);
    EXPECT_EQ(calls, c.formCalls);
    if (!c.popupText.empty()) {
        // Stops the test here when no popup or a second one was asked, before the first is
        // indexed.
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].value, c.popupText);
    }
    // Closing the window counts as cancelling, even after the form was called during the run.
    EXPECT_EQ(response_, tdp::ResponseCancelled);
}

// Items are separated by "|", and "~" stands before those that cannot be chosen: Select here, as
// the browse was not called to select, and Change and Delete as well when the file is empty.
const std::string kPopup = "&Insert|&Change|&Delete|-|~&Select";

INSTANTIATE_TEST_SUITE_P(Browse, Forwarding,
                         ::testing::Values(ForwardCase{"OpensAtTheTop",
                                                       Forty(),
                                                       {},
                                                       [](int) {
                                                           return Expect{0, 0};
                                                       }},
                                           ForwardCase{"DownAndUpMoveTheHighlight",
                                                       Forty(),
                                                       {{Act::Down}, {Act::Down}, {Act::Up}},
                                                       [](int) {
                                                           // The highlight goes 0, 1, 2, 1 and the page stays,
                                                           // since three rows fit.
                                                           return Expect{0, 1};
                                                       }},
                                           ForwardCase{"DownOnTheLastRowScrollsOneLine", Forty(),
                                                       std::vector<Act>(9, Act{Act::Down}),
                                                       [](int v) {
                                                           // Nine Downs reach index 9. With v = 8 the page has
                                                           // moved by two lines and starts at 9 - 8 + 1 = 2.
                                                           // With ten lines or more nothing scrolls, and max
                                                           // keeps the start at 0.
                                                           return Expect{std::max(0, 9 - v + 1), 9};
                                                       }},
                                           ForwardCase{"PageDownKeepsTheRow",
                                                       Forty(),
                                                       {{Act::Down}, {Act::PgDn}},
                                                       [](int v) {
                                                           // The highlight keeps its line on the page: with v =
                                                           // 8 it goes from 1 to 9 while the page goes from 0
                                                           // to 8.
                                                           return Expect{v, v + 1};
                                                       }},
                                           ForwardCase{"PageUpAfterTwoPagesDown",
                                                       Forty(),
                                                       {{Act::PgDn}, {Act::PgDn}, {Act::PgUp}},
                                                       [](int v) {
                                                           // With v = 8 the page starts at 0, 8, 16 and then 8
                                                           // again, with the highlight on its top row
                                                           // throughout.
                                                           return Expect{v, v};
                                                       }},
                                           ForwardCase{"EndShowsTheLastPage",
                                                       Forty(),
                                                       {{Act::End}},
                                                       [](int v) {
                                                           // The last page is a full one: with v = 8 it starts
                                                           // at 32 and ends at 39.
                                                           return Expect{40 - v, 39};
                                                       }},
                                           ForwardCase{"HomeAfterEnd",
                                                       Forty(),
                                                       {{Act::End}, {Act::Home}},
                                                       [](int) {
                                                           return Expect{0, 0};
                                                       }},
                                           ForwardCase{"TypedLetterPutsItsFirstRecordOnTop",
                                                       Forty(),
                                                       {{Act::Typed, 'r'}},
                                                       [](int) {
                                                           return Expect{20, 20};
                                                       }},
                                           ForwardCase{"TypingTheLetterAgainWalksItsRecords",
                                                       Forty(),
                                                       {{Act::Typed, 'r'}, {Act::Typed, 'r'}},
                                                       [](int) {
                                                           // The second "r" moves only the highlight, from
                                                           // "r01" to "r02"; the page found by the first one
                                                           // stays.
                                                           return Expect{20, 21};
                                                       }},
                                           ForwardCase{"ALetterNoRecordBeginsWithFindsTheNextOne",
                                                       Forty(),
                                                       {{Act::Typed, 'q'}},
                                                       [](int) {
                                                           // Nothing begins with q, and the next name in key
                                                           // order is "r01", at 20.
                                                           return Expect{20, 20};
                                                       }},
                                           ForwardCase{"ThumbDraggedToTheBottom",
                                                       Forty(),
                                                       {{Act::Thumb, 100}},
                                                       [](int v) {
                                                           return Expect{40 - v, 39};
                                                       }},
                                           ForwardCase{"ThumbDraggedToTheTop",
                                                       Forty(),
                                                       {{Act::End}, {Act::Thumb, 0}},
                                                       [](int) {
                                                           // End comes first because the thumb opens at 0, and
                                                           // setting it to the value it has would move nothing.
                                                           return Expect{0, 0};
                                                       }},
                                           ForwardCase{"TallerWindowShowsMoreRowsFromTheHighlight",
                                                       Forty(),
                                                       {{Act::Down}, {Act::Down}, {Act::Taller}},
                                                       [](int) {
                                                           // The page is filled again from the highlighted
                                                           // record, so index 2 becomes the top row instead of
                                                           // staying on the third line.
                                                           return Expect{2, 2};
                                                       }},
                                           ForwardCase{"InsertKeyCallsTheFormToInsert",
                                                       Forty(),
                                                       {{Act::Down}, {Act::Insert}},
                                                       [](int) {
                                                           // The form cancels, so the highlight goes back to
                                                           // the record it was on.
                                                           return Expect{0, 1};
                                                       },
                                                       {"1 "}},
                                           ForwardCase{"CtrlEnterChangesTheHighlightedRecord",
                                                       Forty(),
                                                       {{Act::Down}, {Act::CtrlEnter}},
                                                       [](int) {
                                                           return Expect{0, 1};
                                                       },
                                                       {"2 a02"}},
                                           ForwardCase{"DeleteKeyDeletesTheHighlightedRecord",
                                                       Forty(),
                                                       {{Act::End}, {Act::Delete}},
                                                       [](int v) {
                                                           // The request reaches the form, but the form
                                                           // cancels, so the record is still there and the page
                                                           // is the same as after End.
                                                           return Expect{40 - v, 39};
                                                       },
                                                       {"3 s10"}},
                                           ForwardCase{"DoubleClickChangesTheRecordClicked",
                                                       Forty(),
                                                       {{Act::Double, 3}},
                                                       [](int) {
                                                           // Row 3 is index 2. The press and the double click
                                                           // together make one call, on the row clicked and not
                                                           // on the one highlighted at the start.
                                                           return Expect{0, 2};
                                                       },
                                                       {"2 a03"}},
                                           ForwardCase{"PopupChangeOnTheRowClicked",
                                                       Forty(),
                                                       {{Act::Right, 2}},
                                                       [](int) {
                                                           // The right press highlights row 2 before the popup
                                                           // opens, so item 2, Change, goes to "a02".
                                                           return Expect{0, 1};
                                                       },
                                                       {"2 a02"},
                                                       2,
                                                       kPopup},
                                           ForwardCase{"PopupClosedWithoutAChoice",
                                                       Forty(),
                                                       {{Act::Right, 1}},
                                                       [](int) {
                                                           return Expect{0, 0};
                                                       },
                                                       {},
                                                       0,
                                                       kPopup},
                                           ForwardCase{"FewerRecordsThanLines",
                                                       {"jazz", "pop"},
                                                       {{Act::PgDn}, {Act::Down}},
                                                       [](int) {
                                                           // Both records stay in view, and the steps end on
                                                           // the last one without going past it.
                                                           return Expect{0, 1};
                                                       }},
                                           ForwardCase{"EmptyFileTakesOnlyInsert",
                                                       {},
                                                       {{Act::Down},
                                                        {Act::Typed, 'r'},
                                                        {Act::CtrlEnter},
                                                        {Act::Delete},
                                                        {Act::Double, 1},
                                                        {Act::Insert},
                                                        {Act::Right, 1}},
                                                       [](int) {
                                                           // Of all these steps only Insert reaches the form.
                                                           // The clicks on row 1 hit a list without rows, and
                                                           // the popup still opens, with Insert as its only
                                                           // open item.
                                                           return Expect{0, -1};
                                                       },
                                                       {"1 "},
                                                       0,
                                                       "&Insert|~&Change|~&Delete|-|~&Select"}),
                         [](const ::testing::TestParamInfo<ForwardCase>& i) {
                             // googletest accepts only letters, digits and underscores here and
                             // wants each name once, so a case's name has to keep to that.
                             return std::string(i.param.name);
                         });

// ---- select mode, and the list format the media browse keeps ----------------------------------

TEST_F(BrowseWindowTest, SelectModeOpensAtTheCallersKeyAndSelectReturnsTheRecord) {
    SeedCategories(Forty());
    Categories.Close();
    Categories.Clear();
    // The browse takes its starting point from the record the caller has filled. No category is
    // named just "r", so it opens at the first one after it, "r01".
    CAT.Category = "r";
    bool selectShown = false;
    Seen seen;
    CallBrowse("Categories", tdp::SelectRequest, [&](rt::Window* w, rt::Long browse) {
        seen = Look(w);
        selectShown = !w->Hidden(tdp::kBrowseSelect) && !w->Disabled(tdp::kBrowseSelect);
        Key(w, Qt::Key_Down);
        Settle(browse);
        // Select closes the browse itself, so no CloseWindow is posted.
        Click(w, tdp::kBrowseSelect);
    });
    EXPECT_TRUE(selectShown);
    ASSERT_FALSE(seen.rows.empty());
    EXPECT_EQ(seen.rows[0], "r01");
    EXPECT_EQ(seen.highlighted, "r01");
    EXPECT_EQ(response_, tdp::ResponseCompleted);
    EXPECT_EQ(CAT.Category.str(), "r02");
    // "r02" is index 21 and so has number 22. The caller had filled in the name only, so the
    // number can only come from the file.
    EXPECT_EQ(CAT.CategoryID.Scaled(), 22) << "the whole record is read again";
    EXPECT_EQ(tdp::FileUseCount(Categories), 0) << "the browse gave the file back";
}

TEST_F(BrowseWindowTest, MediaKeepsTheColumnWidthTheUserGaveIt) {
    std::vector<int> widths;
    // The first run widens the column and closes; the second shows whether the width came back.
    for (int run = 0; run < 2; ++run)
        CallBrowse(
            "Browse Media Formats", 0,
            [&](rt::Window* w, rt::Long browse) {
                QTreeView* view = ListView(w);
                // Noted before the resize, so the first value is the width the browse starts with
                // and the second the one it restored.
                widths.push_back(view->header()->sectionSize(0));
                if (run == 0)
                    view->header()->resizeSection(0, w->PixelsX(120));
                Settle(browse);
                Click(w, tdp::kBrowseClose);
            },
            "BrowseMedia");
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_NE(widths[0], widths[1]);
    EXPECT_GT(widths[1], widths[0]);
    const std::string positions = tdp::PositionFileName.str();
    // The width is kept in the window's own units, the 120 given to PixelsX, and not in pixels.
    EXPECT_EQ(rt::GetIni(positions, "BrowseMedia", "SRCF?Browse:1", ""),
              "120L(2)|M~Media~L(2)@s20@");
    EXPECT_NE(rt::GetIni(positions, "BrowseMedia", "Width", ""), "") << "the position is kept";
}

// The lists whose right click opens a popup say so in their tip, on the member and on the
// window's list.
TEST_F(BrowseWindowTest, ListsWithAPopupTellOfItInTheirTip) {
    const std::string tip = "Right-Click for Options";
    const tdp::SongBrowse songs;
    const tdp::AlbumBrowse albums(tdp::AlbumWindow::Albums);
    const tdp::AlbumBrowse both(tdp::AlbumWindow::AlbumsAndSongs);
    const std::pair<const char*, const tdp::BrowseMember*> members[] = {
        {"BrowseSongs", &songs.Member()},
        {"BrowseAlbums", &albums.Member()},
        {"BrowseAlbumsAndSongs", &both.Member()},
        {"SelectAlbum", &tdp::SelectAlbumMember()},
        {"BrowsePlayLists", &tdp::BrowsePlayListsMember()},
    };
    for (const auto& [name, member] : members)
        EXPECT_EQ(member->listTip, tip) << name;
    // Registered by name here, so that CallBrowse can find it below.
    tdp::RegisterProcedure(tdp::kBrowsePlayLists, tdp::BrowsePlayLists);
    std::string shown;
    CallBrowse(
        "Playlists", 0,
        [&](rt::Window* w, rt::Long) {
            shown = ListView(w)->toolTip().toStdString();
            Click(w, tdp::kBrowseClose);
        },
        "BrowsePlayLists");
    EXPECT_EQ(shown, tip);
}

// The tips browse: a typed digit finds its number, no popup, no Select button, Add inserts.
TEST_F(BrowseWindowTest, TipsBrowseLocatesByNumberAndHasNoPopup) {
    {
        tdp::FileUse use{&TDPTips};
        use.Open();
        // 3 and 6 are left out, so that a typed digit can miss.
        for (int id : {1, 2, 4, 5, 7, 8, 9}) {
            TDPTips.Clear();
            TIP.ID = id;
            TIP.TIP = "Tip number " + std::to_string(id);
            ASSERT_EQ(TDPTips.Add(), 0);
        }
    }
    std::vector<std::string> calls;
    tdp::RegisterProcedure("UpdateTDPTips", [&calls] {
        tdp::ProcedureScope scope;
        calls.push_back(std::to_string(scope.Request()) + " " + std::to_string(TIP.ID));
    });
    // No answers are scripted, as no popup should open; one that did would show in Asked().
    rt::ScriptedDialogs dialogs;
    std::vector<std::string> highlighted;
    bool hasSelect = true;
    CallBrowse(
        "Tips", 0,
        [&](rt::Window* w, rt::Long browse) {
            hasSelect = w->Has(tdp::kBrowseSelect);
            // 3 is missing and gives the next number, 4; 8 is found as it is; 1 lies before the
            // highlight and shows that the search also goes back.
            for (char digit : {'3', '8', '1'}) {
                Key(w, Qt::Key_0 + (digit - '0'), Qt::NoModifier, QString(QChar(digit)));
                Settle(browse);
                highlighted.push_back(Look(w).highlighted);
            }
            Mouse(w, QEvent::MouseButtonPress, Qt::RightButton, 1);
            Settle(browse);
            Key(w, Qt::Key_Insert);
            Settle(browse);
            Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, 1);
            Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, 1);
            Settle(browse);
            Mouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, 1);
            Settle(browse);
            Click(w, tdp::kBrowseClose);
        },
        "BrowseTDPTips");
    tdp::RegisterProcedure("UpdateTDPTips", tdp::UpdateTDPTips);
    EXPECT_FALSE(hasSelect);
    // "none" is the default passed in, so getting it back means that no width was written.
    EXPECT_EQ(rt::GetIni(tdp::PositionFileName.str(), "BrowseTDPTips", "Width", "none"), "none")
        << "the tips browse keeps no position";
    EXPECT_EQ(highlighted,
              (std::vector<std::string>{"Tip number 4", "Tip number 8", "Tip number 1"}));
    EXPECT_TRUE(dialogs.Asked().empty()) << "the tips browse has no popup";
    ASSERT_EQ(calls.size(), 2u);
    // An insert comes with an empty record, so the number is still 0.
    EXPECT_EQ(calls[0], "1 0");
    // Which tip stood in the first row is left open; only the request is checked.
    EXPECT_EQ(calls[1].substr(0, 2), "2 ") << "a double click changes the tip";
}

// ---- from the frame's menu through the real form ------------------------------------------

TEST_F(BrowseWindowTest, CategoryInsertedFromTheMenuIsHighlighted) {
    // Neither procedure matters to this run, so both are replaced by ones that do nothing.
    tdp::RegisterProcedure("SplashWindow", [] {});
    tdp::RegisterProcedure("CreateAlbumsFromSongs", [] {});
    tdp::RegisterProcedure("UpdateCategories", tdp::UpdateCategories);
    ::setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    SeedCategories(Forty());
    // The start has to open the files itself and must not lean on what seeding left open.
    for (rt::DataFile* f : tdp::RegisteredFiles())
        f->Close();
    tdp::SetMainHook(tdp::Main);
    for (int i = 0; i < 4; ++i)
        messages_->Push(rt::ButtonNo); // whatever the first start asks
    Seen before, after;
    std::string formTitle;
    uitest::RunProgram([&] {
        tdp::InitGlobalData(false);
        // Set after InitGlobalData, so that this name holds whatever that call does to the
        // globals.
        tdp::SettingsFileName = ".\\DIDod98.INI";
        // As in CallBrowse, the user starts first, because CatalogueStart keeps this thread busy
        // while the program runs.
        rt::Start([&] {
            if (!WaitFor([] { return tdp::FrameThread != 0 && rt::FrameWindow(); }, "frame"))
                return;
            // Choosing a menu item reaches the frame as an Accepted event on the item, so posting
            // one stands for the user's click.
            rt::Post(rt::Event::Accepted, tdp::MenuCategories, tdp::FrameThread);
            rt::Window* w = WaitWindow("Categories");
            if (!w) {
                // Without the browse the frame is still closed, so that CatalogueStart can return.
                rt::Post(rt::Event::CloseWindow, 0, tdp::FrameThread);
                return;
            }
            // The window can be there before its first page is, and `before` needs the rows.
            WaitFor([&] { return w->Model(tdp::kBrowseList)->rowCount() > 0; }, "rows");
            before = Look(w);
            Click(w, tdp::kBrowseInsert);
            rt::Window* form = WaitWindow("Add Category");
            // When the form does not come, the steps go on to close the browse and the frame. The
            // program then still ends, and the empty `formTitle` fails the test.
            if (form) {
                formTitle = form->Title();
                Type(form, tdp::kCategoryEntry, "Reggae");
                Click(form, tdp::kCategoryOk);
                // Waits until the form is gone, since the browse shows the new record only after
                // the form returns.
                WaitFor([] { return uitest::Titled("Add Category") == nullptr; }, "the form");
            }
            WaitFor([&] { return Look(w).highlighted == "Reggae"; }, "the new category");
            after = Look(w);
            Click(w, tdp::kBrowseClose);
            // The browse has to be gone before the frame is told to close.
            WaitFor([] { return uitest::Titled("Categories") == nullptr; }, "the browse");
            rt::Post(rt::Event::CloseWindow, 0, tdp::FrameThread);
        });
        tdp::CatalogueStart();
        tdp::InitGlobalData(true);
    });
    EXPECT_EQ(before.highlighted, "a01");
    EXPECT_EQ(formTitle, "Add Category");
    ASSERT_FALSE(after.rows.empty());
    EXPECT_EQ(after.highlighted, "Reggae");
    // The page is filled from the new record on, so it is not merely highlighted where it would
    // fall on the old page.
    EXPECT_EQ(after.rows.front(), "Reggae") << "the new record is the top row";
    tdp::FileUse use{&Categories};
    use.Open();
    Categories.Clear();
    CAT.Category = "Reggae";
    // Read from the file by its key, which shows that the record was stored and not just listed.
    EXPECT_EQ(Categories.Get(CAT_KeyCategory), 0);
    // Seeding used the numbers 1 to 40, so the form's next one is 41.
    EXPECT_EQ(CAT.CategoryID.Scaled(), 41) << "numbered after the others";
}

} // namespace
