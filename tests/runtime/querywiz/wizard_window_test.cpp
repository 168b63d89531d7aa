// The wizard's own window, offscreen: the user picks a field, an operation and a value,
// adds the condition, and finishes or cancels; a value the field cannot take is not added,
// and the hint says what the field wants.
#include "runtime/querywiz/texts.h"
#include "runtime/querywiz/wizard.h"
#include "runtime/ui/listmodel.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QComboBox>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace rt::querywiz;

FieldsQueue Fields() {
    FieldsQueue q;
    rt::Long error = 0;
    AddFieldsQueueData(q, error,
                       DescriptorRow("Artist", "ALB:Artist", "@s50", 50, FieldKind::Text) +
                           DescriptorRow("Artist", "TUN:Artist", "@s50", 50, FieldKind::Text) +
                           DescriptorRow("Beats Per Minute (BPM)", "TUN:BeatsPerMinute", "@n_4b", 4,
                                         FieldKind::Number));
    InitFieldsQueue(q, "SONGS");
    return q;
}

// Picks a row of a drop list as the user does: the choice, then its accepted event.
void Pick(rt::Window* w, int control, int row) {
    auto* combo = qobject_cast<QComboBox*>(w->Widget(control));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(row - 1);
    emit combo->activated(row - 1);
    rt::Yield();
}

std::vector<std::string> Items(rt::Window* w, int control) {
    std::vector<std::string> out;
    auto* combo = qobject_cast<QComboBox*>(w->Widget(control));
    for (int i = 0; combo && i < combo->count(); ++i)
        out.push_back(combo->itemText(i).toStdString());
    return out;
}

class WizardWindow : public ::testing::Test {
protected:
    void SetUp() override { SetQueryWizardTexts(); }

    // Runs the wizard while `user` works its window from another thread.
    int Run(std::string& filter, const std::function<void(rt::Window*)>& user) {
        const FieldsQueue queue = Fields();
        int result = -1;
        uitest::RunProgram([&] {
            rt::Start([&] {
                rt::Window* w = uitest::WaitWindow("Query Wizard");
                if (w)
                    user(w);
            });
            result = QueryWizard(queue, "SONGS", filter);
        });
        return result;
    }
};

TEST_F(WizardWindow, AConditionBuiltInTheWindowBecomesTheFilter) {
    std::string filter = "old";
    const int result = Run(filter, [](rt::Window* w) {
        // Fields of the same caption are told apart.
        EXPECT_EQ(Items(w, kField),
                  (std::vector<std::string>{"Artist (ALB:Artist)", "Artist (TUN:Artist)",
                                            "Beats Per Minute (BPM)"}));
        EXPECT_EQ(w->GetText(kHint), "Add conditions by pressing the AND or OR buttons.");
        Pick(w, kField, 3);
        EXPECT_EQ(Items(w, kOp).size(), 6u); // a number compares, nothing more
        Pick(w, kOp, 5);                     // Is Greater Than or Equal To
        uitest::Type(w, kValue, "fast");     // not a number: refused, nothing added
        uitest::Click(w, kAnd);
        rt::Yield();
        EXPECT_EQ(w->Model(kQuery)->rowCount(), 0);
        EXPECT_EQ(w->GetText(kHint), "Enter a number for Beats Per Minute (BPM).");
        uitest::Type(w, kValue, "120");
        uitest::Click(w, kAnd);
        rt::Yield();
        // The hint names the buttons the window has.
        EXPECT_EQ(w->GetText(kHint), "Press Delete to remove the selected condition.");
        Pick(w, kField, 2);
        Pick(w, kOp, 7); // Begins With
        uitest::Type(w, kValue, "Åsa");
        uitest::Click(w, kOr);
        rt::Yield();
        EXPECT_EQ(w->Model(kQuery)->rowCount(), 2);
        uitest::Click(w, kFinish);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Response(), 1);
    EXPECT_EQ(filter,
              "(TUN:BeatsPerMinute >= 120) OR (BEGINSWITH(UPPER(TUN:Artist), UPPER('Åsa')))");
}

TEST_F(WizardWindow, CancelLeavesTheFilterAsItWas) {
    std::string filter = "(TUN:Artist = 'kept')";
    const int result = Run(filter, [](rt::Window* w) {
        uitest::Type(w, kValue, "x");
        uitest::Click(w, kAnd);
        rt::Yield();
        uitest::Click(w, kCancel);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Response(), 0);
    EXPECT_EQ(filter, "(TUN:Artist = 'kept')");
}

} // namespace
