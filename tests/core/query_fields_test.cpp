// The descriptor texts the windows and reports hand the query wizard, and the set-up that
// shows a refused descriptor once and still names the queue's set.
#include "core/query_fields.h"
#include "runtime/base/message.h"

#include <gtest/gtest.h>

namespace tdp {
namespace {

using rt::querywiz::FieldsQueue;

// Each descriptor is parsed by AddFieldsQueueData into a fresh queue, so a wrong row shows up in
// the byte size, the row count or the end names.
TEST(QueryFieldsTest, DescriptorsHoldTheirRowsByteForByte) {
    struct Case {
        const char* what;
        const std::string& text;
        size_t rows;
        size_t bytes;
        const char* first;
        const char* last;
    };
    // The combined texts add up: albums and songs is 15 + 30 = 45 rows and 637 + 1377 = 2014
    // bytes, while the category adds one row of 39 bytes to the songs' 1377. A changed song row
    // therefore alters three of these cases.
    const Case cases[] = {
        {"albums", AlbumFieldsDescriptor(), 15, 637, "ALB:Artist", "ALB:TotalTime"},
        {"songs", SongFieldsDescriptor(), 30, 1377, "TUN:Artist", "TUN:AssociatedWAVFile"},
        {"category and songs", CategorySongFieldsDescriptor(), 31, 1416, "CAT:Category",
         "TUN:AssociatedWAVFile"},
        {"albums and songs", AlbumSongFieldsDescriptor(), 45, 2014, "ALB:Artist",
         "TUN:AssociatedWAVFile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text.size(), c.bytes);
        FieldsQueue queue;
        // Starts at -1 so that the 0 expected below must have been written by the call.
        rt::Long error = -1;
        rt::querywiz::AddFieldsQueueData(queue, error, c.text);
        EXPECT_EQ(error, 0);
        // Stops here on a wrong count, since front() and back() need a queue that is not empty.
        ASSERT_EQ(queue.fields.size(), c.rows);
        EXPECT_EQ(queue.fields.front().name, c.first);
        EXPECT_EQ(queue.fields.back().name, c.last);
    }
    // The cells of a drop list and a check box row.
    FieldsQueue queue;
    rt::Long error = 0;
    rt::querywiz::AddFieldsQueueData(queue, error, SongFieldsDescriptor());
    // Asked for in small letters: the lookup must not depend on letter case.
    const rt::querywiz::QueryField* ending = queue.Find("tun:endtype");
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->Choices(), (std::vector<std::string>{"Slow", "Fast", "Abrupt"}));
    const rt::querywiz::QueryField* skips = queue.Find("TUN:Skips");
    ASSERT_TRUE(skips);
    EXPECT_EQ(skips->control, rt::querywiz::FieldControl::Check);
    EXPECT_EQ(skips->extra, "Skips");
    EXPECT_EQ(queue.Find("TUN:Notes")->size, 2000);
}

TEST(QueryFieldsTest, SetUpShowsARefusedRowOnceAndStillNamesTheSet) {
    const std::string good = rt::querywiz::DescriptorRow("Ärtist", "TUN:Artist", "@s50", 50,
                                                         rt::querywiz::FieldKind::Text);
    std::string bad = good;
    // Both names are 10 characters long, so only the colon changes and the row keeps its length.
    bad.replace(bad.find("TUN:Artist"), 10, "TUN Artist"); // not a name
    struct Case {
        const char* what;
        std::string descriptor;
        rt::Long error;
        size_t fields;
    };
    // The error is the refused row's number, counted from 1; rows before it stay queued and later
    // ones are not added. Thus good, bad, good gives error 2 and one field.
    const Case cases[] = {
        {"good", good + good, 0, 2},
        {"second row refused", good + bad + good, 2, 1},
        {"row without its end", good.substr(0, good.size() - 1), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::ScriptedMessages messages;
        FieldsQueue queue;
        rt::Long error = 0;
        QueryFieldSetUp(queue, error, c.descriptor, kSongQuerySet);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(queue.fields.size(), c.fields);
        // Checked for every case, because the set is named even when no row was accepted.
        EXPECT_EQ(queue.setId, "SONGS");
        if (c.error == 0) {
            EXPECT_TRUE(messages.Asked().empty());
            continue;
        }
        ASSERT_EQ(messages.Asked().size(), 1u);
        const rt::MessageRequest& box = messages.Asked()[0];
        EXPECT_EQ(box.text, "An error has prevented the Query Wizard from initializing.");
        EXPECT_EQ(box.caption, "Query Wizard Error# " + std::to_string(c.error));
        EXPECT_EQ(box.icon, rt::Icon::Exclamation);
        EXPECT_EQ(box.buttons, rt::ButtonOk);
    }
}

} // namespace
} // namespace tdp
