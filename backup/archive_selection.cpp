// The contents window's selection rules over the directory list: single, Shift range and Ctrl
// multi-selection, kept in the entries' marks.
#include "backup/archive_selection.h"

#include "backup/lszip_archive.h"
#include "runtime/ui/mark_display.h"

#include <QKeyCombination>
#include <algorithm>

namespace tdp {

int SelectionKey(int keyCode) {
    switch (keyCode) {
    case rt::key::MouseLeft:
        return selkey::MouseLeft;
    case rt::key::MouseLeft2:
        return selkey::MouseLeft2;
    case rt::key::MouseRight:
        return selkey::MouseRight;
    case rt::key::ShiftMouseLeft:
        return selkey::ShiftMouseLeft;
    case rt::key::CtrlMouseLeft:
        return selkey::CtrlMouseLeft;
    case rt::key::CtrlMouseLeft2:
        return selkey::CtrlMouseLeft2;
    default:
        break;
    }
    const int mods = keyCode & int(Qt::KeyboardModifierMask);
    const int bare = keyCode & ~int(Qt::KeyboardModifierMask);
    const int shift = (mods & Qt::ShiftModifier) ? selkey::Shift : 0;
    const int ctrl = (mods & Qt::ControlModifier) ? selkey::Ctrl : 0;
    int code = 0;
    switch (bare) {
    case Qt::Key_PageUp:
        code = selkey::PageUp;
        break;
    case Qt::Key_PageDown:
        code = selkey::PageDown;
        break;
    case Qt::Key_End:
        code = selkey::End;
        break;
    case Qt::Key_Home:
        code = selkey::Home;
        break;
    case Qt::Key_Up:
        code = selkey::Up;
        break;
    case Qt::Key_Down:
        code = selkey::Down;
        break;
    // The Shift or Ctrl key itself carries its own modifier.
    case Qt::Key_Shift:
        return selkey::ShiftAlone;
    case Qt::Key_Control:
        return selkey::CtrlAlone;
    default:
        return 0;
    }
    return code + shift + ctrl;
}

bool IsShiftRange(int key) {
    switch (key) {
    case 257:
    case 272:
    case 289:
    case 290:
    case 291:
    case 292:
    case 294:
    case 296:
        return true;
    default:
        return false;
    }
}

void LSZipArchive::OnNewSelection(int key, int current) {
    const int count = LSZQ ? static_cast<int>(LSZQ->size()) : 0;
    // A row the list no longer has (after a reload or a sort) is no selection at all.
    if (current < 1 || current > count)
        return;
    if (IsShiftRange(key)) {
        if (SHIFTMOUSELEFTNEWPOS != 0 || LASTACTION != 0) {
            DeselectAll(current);
            LASTACTION = 0;
        }
        SHIFTMOUSELEFTNEWPOS = current;
        MARKSSHOWN = true;
        // A range with no anchor yet (Shift first), or one left past the end, starts at the
        // nearest row the list has.
        const int from = std::clamp<int>(SHIFTMOUSELEFTOLDPOS, 1, count);
        BYVAR = SHIFTMOUSELEFTNEWPOS < from ? -1 : 1;
        for (int row = from;; row += BYVAR) {
            MarkRow(row, true);
            if (row == SHIFTMOUSELEFTNEWPOS)
                break;
        }
        MULTISELECT = 1;
        OLDSELECTPOINTER = SHIFTMOUSELEFTNEWPOS;
        return;
    }
    LASTACTION = 1;
    if (SHIFTMOUSELEFTNEWPOS != 0) {
        SHIFTMOUSELEFTNEWPOS = 0;
        DeselectAll(current);
        MarkRow(OLDSELECTPOINTER, true);
        MULTISELECT = 0;
    }
    SHIFTMOUSELEFTOLDPOS = current;
    if (key == selkey::CtrlMouseLeft || (key == selkey::CtrlAlone && MULTISELECT == 0)) {
        if (MULTISELECT == 0) {
            DeselectAll(current);
            MarkRow(OLDSELECTPOINTER, true);
            MARKSSHOWN = true;
            // The previous and the current row are marked: that is a multi-selection now.
            MarkRow(current, true);
            MULTISELECT = 1;
        } else {
            // The list's own Ctrl click: the row's mark turns over.
            MarkRow(current, (*LSZQ)[static_cast<size_t>(current - 1)].MARKED == 0);
        }
    } else if (key == selkey::CtrlAlone || key == selkey::CtrlMouseLeft2 ||
               key == selkey::MouseRight) {
        // Nothing: the Ctrl key alone, Ctrl with a double click, and the right button (whose
        // popup works on the marks as they are).
    } else if (MULTISELECT != 0) {
        DeselectAll(current);
    } else {
        NEWSELECTPOINTER = current;
        MARKSSHOWN = false;
        MarkRow(OLDSELECTPOINTER, false);
        OLDSELECTPOINTER = NEWSELECTPOINTER;
        MarkRow(OLDSELECTPOINTER, true);
    }
    OLDSELECTPOINTER = current;
}

} // namespace tdp
