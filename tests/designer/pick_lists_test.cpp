// The designed reports' pick lists, "Select a Playlist" and "Select an Album", over more
// records than a page: their columns, prompts and buttons fit, and the list needs no sideways
// scrolling for columns the window is meant to show whole.
#include "core/calling.h"
#include "core/files.h"
#include "designer/select_playlist.h"
#include "engines/browse_window.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"
#include "tests/support/window_fit.h"

#include <QScrollBar>
#include <QTreeView>
#include <functional>
#include <string>

namespace {

// Both files get 25 records with texts of realistic width, so the windows are measured with a full
// page of long lines and not with an empty list.
class PickListsTest : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        uitest::App();
        CatalogueDir::SetUp();
        for (rt::DataFile* f : {&PlaylistMaster, &Album}) {
            ASSERT_EQ(f->Create(), 0);
            ASSERT_EQ(f->Open(), 0);
        }
        for (int i = 1; i <= 25; ++i) {
            // Counting from 101 to 125 keeps the number at three digits, so the playlist names all
            // have the same length.
            const std::string n = std::to_string(100 + i);
            PlaylistMaster.Clear();
            PLD.PlaylistID = i;
            PLD.PlaylistDescription = "Wedding Dance Floor Mix No " + n; // 30 characters
            PLD.LastEditDate = 80000 + i;
            ASSERT_EQ(PlaylistMaster.Add(), 0);
            Album.Clear();
            ALB.AlbumID = i;
            ALB.Album = "Greatest Hits " + n;
            ALB.Artist = "Band " + n;
            ASSERT_EQ(Album.Add(), 0);
        }
        // Both files are closed again, so the pick lists start from closed files.
        PlaylistMaster.Close();
        Album.Close();
    }
};

TEST_F(PickListsTest, ColumnsFitWithoutSidewaysScrolling) {
    struct Case {
        std::string_view title;
        void (*procedure)();
    } cases[] = {
        {tdp::kSelectPlaylistTitle, tdp::SelectPlaylistMaster},
        {tdp::kSelectCoverAlbumTitle, tdp::SelectCoverAlbum},
    };
    // Both windows go through the same steps: open for selection, wait until the layout is at
    // rest, measure, close.
    for (const Case& c : cases) {
        const std::string title(c.title);
        SCOPED_TRACE(title);
        windowfit::Faults faults;
        // Starts as true so that a window that does not appear, or a list that is not a QTreeView,
        // fails the check below instead of passing unmeasured.
        bool scrollsAcross = true;
        uitest::RunProgram([&] {
            rt::Start([&] {
                rt::Window* w = uitest::WaitWindow(title);
                if (!w)
                    return;
                uitest::WaitSettled(w);
                uitest::WaitFor([&] { return uitest::RowCount(w, tdp::kBrowseList) > 0; },
                                "the rows");
                // The scroll bar is shown or hidden only after the rows have arrived and the view
                // has been laid out again, so the window gets some turns before it is measured.
                for (int i = 0; i < 20; ++i)
                    rt::Yield();
                windowfit::CheckWindow(w, title, faults);
                if (auto* view = qobject_cast<QTreeView*>(w->Widget(tdp::kBrowseList)))
                    scrollsAcross = view->horizontalScrollBar()->isVisible();
                uitest::Click(w, tdp::kBrowseClose);
            });
            tdp::CallRequest = tdp::SelectRequest;
            c.procedure();
        });
        // The faults are gathered inside the window's program and reported here, under the trace
        // that names the window.
        for (const std::string& f : faults)
            ADD_FAILURE() << f;
        EXPECT_FALSE(scrollsAcross);
    }
}

} // namespace
