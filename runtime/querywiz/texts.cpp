// The query wizard's display texts.
#include "runtime/querywiz/texts.h"

#include <map>
#include <mutex>
#include <utility>

namespace rt::querywiz {

namespace {

// Holds the wizard's display texts in one table for the whole program, by number.
// SetQueryWizardTexts fills it from the built-in list, SetDisplayText replaces single entries, and
// DisplayText and DisplayLines hand out copies. Until it is filled, and again after
// ClearDisplayTexts, lookups give empty texts. Each access takes the table's lock for itself, so a
// bulk fill is not one step to other threads.
struct Table {
    std::mutex lock;
    std::map<Long, std::string> texts;
};

// The table is built at the first call, which the language makes safe between threads, so it can
// be used from other static initialisers too. Callers must take `lock` before they touch `texts`.
Table& Texts() {
    static Table t;
    return t;
}

// In the order they are handed over: ascending, except that 9 comes before 8.
constexpr std::pair<Long, const char*> kTexts[] = {
    {1, "Is Equal To"},
    {2, "Is NOT Equal To"},
    {3, "Is Greater Than"},
    {4, "Is Less Than"},
    {5, "Is Greater Than or Equal To"},
    {6, "Is Less Than or Equal To"},
    {7, "Begins With"},
    {9, "Does NOT Begin With"},
    {8, "Contains"},
    {10, "Does NOT Contain"},
    {11, "Is Checked"},
    {12, "Is NOT Checked"},
    {31, "ErrorLoadingQuery"},
    {32, "An error has prevented the Query Wizard from loading your query at this time."},
    {33, "Invalid Query"},
    {34, "The query you have designed is invalid.|Please review your query and correct the "
         "problem."},
    {35, "Overwrite Query"},
    {36, "Do you want to overwrite the query you are editing?"},
    {37, "Query No Longer Valid"},
    {38, "This query is no longer valid because fields|and/or expressions were renamed or "
         "deleted from|the database after you created the query.| |You should go through the "
         "query and make the|necessary corrections to fix this query."},
    {39, "Restricted Query"},
    {40, "Sorry, this is a restricted query and may not be modified."},
    {41, "Save Query"},
    {42, "Would you like to save this query?"},
    {71, "MS Sans Serif"},
    {72, "10"},
    {73, "MS Sans Serif"},
    {74, "10"},
    {75, "MS Sans Serif"},
    {76, "8"},
    {77, "MS Sans Serif"},
    {78, "8"},
    {79, "MS Sans Serif"},
    {80, "12"},
    {100, ""},
    {101, "Add a New AND Query Element"},
    {102, "New AND Condition"},
    {103, "AND"},
    {104, "Go Back to the Previous Page"},
    {105, "Goto Previous Page"},
    {106, "< &Back"},
    {107, "Cancel Changes and Exit Wizard"},
    {108, "Cancel Changes"},
    {109, "Cancel"},
    {110, "Change Query Element"},
    {111, "Change Element"},
    {112, "&Change"},
    {113, "Delete Query Element"},
    {114, "Delete Element"},
    {115, "&Delete"},
    {116, "Finish the Wizard and Run Query"},
    {117, "Run the Query"},
    {118, "&Finish"},
    {119, "Manually Enter Query Criteria"},
    {120, "Manual Query Entry"},
    {121, "&Manual"},
    {122, "Go Forward to the Next Page"},
    {123, "Goto Next Page"},
    {124, "&Next >"},
    {125, "Add a New OR Query Element"},
    {126, "New OR Condition"},
    {127, "OR"},
    {151, "Constant &Value"},
    {152, "E&xpression"},
    {153, "&Another Field"},
    {154, "Current Query"},
    {155, "Add conditions by pressing the AND or OR buttons."},
    {156, "Press Change or Delete to modify a condition."},
    {157, "Enter a value to complete your expression."},
    {158, "Field Selection"},
    {159, "Fields to Evaluate"},
    {160, "Manual Override"},
    {161, "Compare Using Absolute Values"},
    {162, "Compare Using Case Sensitive Matching"},
    {163, "(New Query)"},
    {164, "Operation Selection"},
    {165, "Query Operations"},
    {166, "Select a field from the list below."},
    {167, "Select an Option Below"},
    {168, "Select a query operation to perform on the selected field."},
    {169, "Value Entry"},
    {170, "2"},
    {171, "Query Wizard"},
    {200, ""},
    {201, "Query Description"},
    {202, "Queries"},
    {203, "Edit the Selected Query"},
    {204, "Edit Query"},
    {205, "&Change"},
    {206, "Cancel Request to Select a Saved Query"},
    {207, "Cancel Query Request"},
    {208, "Cl&ose"},
    {209, "Remove the Selected Query"},
    {210, "Remove Query"},
    {211, "De&lete"},
    {212, "Add a New Query"},
    {213, "Add Query"},
    {214, "&Add"},
    {215, "Run the Selected Query"},
    {216, "Run Query"},
    {217, "&Select"},
    {218, "MS Sans Serif"},
    {219, "8"},
    {220, "Query No Longer Valid"},
    {221, "This query is no longer valid because fields|and/or expressions were renamed or "
          "deleted from|the database after you created the query.| |You must edit the query "
          "and fix the problems|before it can be used."},
    {230, ""},
    {231, "Enter a new description for the query or press OK to accept the existing "
          "description."},
    {232, "Enter a description for the new query."},
    {233, "Changing an Existing Query"},
    {234, "Deleting a Saved Query"},
    {235, "Adding a New Query"},
    {236, "Query Description:"},
    {237, "Cancel Save and Go Back to Editing Query"},
    {238, "Cancel Save"},
    {239, "Cancel"},
    {240, "Accept Description and Save Query"},
    {241, "Save Query"},
    {242, "OK"},
    {243, "MS Sans Serif"},
    {244, "8"},
    {300, "Converting Saved Query Data -- Please Wait..."},
    {301, "Converting Data File Structure  -- Please Wait..."},
    {302, "All Records"},
    {303, "Custom Query..."},
};

} // namespace

// Adds the text or replaces the one under that number. A program's own wording must therefore be
// set after SetQueryWizardTexts, which would overwrite it.
void SetDisplayText(Long number, std::string_view text) {
    auto& t = Texts();
    std::lock_guard<std::mutex> hold(t.lock);
    t.texts[number] = std::string(text);
}

// Returns a copy made under the lock, so the result stays valid when another thread replaces or
// clears the texts.
std::string DisplayText(Long number) {
    auto& t = Texts();
    std::lock_guard<std::mutex> hold(t.lock);
    // Uses find rather than the index operator, which would add an empty entry for each unknown
    // number asked for.
    auto it = t.texts.find(number);
    return it == t.texts.end() ? std::string() : it->second;
}

// Breaks the text at its bars: number 34 becomes two lines. In number 38 the "| |" leaves a line
// holding one blank, which sets the two paragraphs apart.
std::string DisplayLines(Long number) {
    // The lock is already released here; the bars are changed in this copy only, so DisplayText
    // still returns the text with its bars.
    std::string text = DisplayText(number);
    for (char& c : text)
        if (c == '|')
            c = '\n';
    return text;
}

// Removes every text, including those a program set itself; SetQueryWizardTexts brings back only
// the built-in ones.
void ClearDisplayTexts() {
    auto& t = Texts();
    std::lock_guard<std::mutex> hold(t.lock);
    t.texts.clear();
}

// Numbers 1 to 12 in the list must stay in step with the values of Op: 8 is Contains and 9
// NotBeginsWith. That 9 is handed over before 8 makes no difference to the table, which is ordered
// by number. Numbers outside the list keep the text they had.
void SetQueryWizardTexts(bool designer) {
    // The lock must not be held around this loop, since SetDisplayText takes it for each entry and
    // a std::mutex cannot be locked twice by one thread.
    for (const auto& [number, text] : kTexts)
        SetDisplayText(number, number == 170 && designer ? "1" : text);
}

} // namespace rt::querywiz
