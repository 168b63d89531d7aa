// A list whose entries are marked one by one or in ranges, beside its highlighted entry: a
// plain click marks the clicked entry alone; Ctrl with a click, the space bar or the Ctrl key
// alone turns the current entry's mark over and makes it the anchor; Shift with a click, the
// Shift key alone, or Shift with Up, Down, Page Up, Page Down, Home or End (Ctrl too) marks
// every entry from the anchor to the current one and clears the others.
//
// MarkSet holds the rule; MarkList lays it over a list control of a window, drawing marked
// rows in the selection colours.
#pragma once

#include "runtime/ui/listmodel.h"

#include <QObject>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class Window;

class MarkSet {
public:
    void Resize(int rows);
    int Size() const { return static_cast<int>(marks_.size()); }
    bool Marked(int row) const { return row >= 0 && row < Size() && marks_[row]; }
    void SetMark(int row, bool on);
    std::vector<int> MarkedRows() const;
    int Anchor() const { return anchor_; }

    void Click(int row);  // a plain click: this entry alone
    void Toggle(int row); // Ctrl: turned over, and the anchor
    void Extend(int row); // Shift: anchor to row, nothing else
    void ClearAll();

private:
    std::vector<bool> marks_;
    int anchor_ = 0;
};

// The rows of a marked list: one text column; the list's format has the colour flag.
class MarkList : public QObject {
public:
    // Lays the marks over list `control` of `w` (declared without a format): one column of
    // `width` dialog units headed `heading`.
    MarkList(Window& w, int control, int width, const std::string& heading);
    ~MarkList() override;

    void SetTexts(std::vector<std::string> texts);
    const std::vector<std::string>& Texts() const { return texts_; }
    MarkSet& Marks() { return marks_; }
    // Redraws after Marks() or Texts() changed.
    void Refresh();

    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int CurrentRow() const;
    void MoveTo(int row);
    Window& w_;
    int control_;
    std::vector<std::string> texts_;
    MarkSet marks_;
    std::shared_ptr<QueueRows> rows_;
};

} // namespace rt
