// The explorer window around the page-loaded browse: the kept list settings applied to the
// list, header clicks and the header popup, "View Properties" and Alt+F12, and the keys
// written back at close.
#include "catalogue/explorer/xplore_view.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "runtime/data/slices.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QHeaderView>
#include <QTreeView>

namespace tdp {

namespace {

// Wraps a browse in a kept list layout: RunXplore fills a set of hooks that share one explorer and
// hands them to RunBrowse. On opening, the explorer gets the engine and the designed layout, and
// its settings are applied to the list; events then change the sort order or the layout; on
// closing, the list's last format and position go back to the explorer before it closes. The
// caller's own hooks run last on opening but first on events and on closing. The hooks hold
// references to the explorer and the window description, so both must outlive them.
constexpr int kAltF12 = 0x08000000 | 0x0100003b; // Qt::AltModifier | Qt::Key_F12
constexpr const char* kDesignFont = "MS Sans Serif";
constexpr int kDesignPoints = 8;

// The control's widget may be the tree itself or a container with the tree inside. The result is
// null when neither holds, so callers test it.
QTreeView* ListView(rt::Window& w) {
    QWidget* widget = w.Widget(kBrowseList);
    if (!widget)
        return nullptr;
    if (auto* view = qobject_cast<QTreeView*>(widget))
        return view;
    return widget->findChild<QTreeView*>();
}

} // namespace

// The list's geometry, scroll bar, line height and font from the settings.
void ApplyXploreSettings(rt::Window& w, int list, const XploreListSettings& s) {
    // A width or height of 0 or less leaves the list where it stands, so settings without a size
    // cannot collapse it.
    if (s.width > 0 && s.height > 0)
        w.SetPosition(list, {s.x, s.y, s.width, s.height});
    if (!s.font.empty() && s.points > 0)
        w.SetFont(list, s.font, s.points, s.style != 0);
    QTreeView* view = nullptr;
    if (QWidget* widget = w.Widget(list))
        view = qobject_cast<QTreeView*>(widget) ? qobject_cast<QTreeView*>(widget)
                                                : widget->findChild<QTreeView*>();
    // Position and font are already applied through the window; only the steps below need the Qt
    // view itself.
    if (!view)
        return;
    view->setHorizontalScrollBarPolicy(s.hscroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // A line height of 0 sets an empty style sheet, which also removes a height applied earlier,
    // as when Alt+F12 returns to the designed settings.
    view->setStyleSheet(
        s.lineHeight > 0 ? QString("QTreeView::item { height: %1px; }").arg(w.PixelsY(s.lineHeight))
                         : QString());
}

void RunXplore(XploreBrowse& explorer, const XploreWindow& window) {
    // Sorting a large file for a column lets the windows run between its slices.
    const rt::SlicePause pause([] { rt::Yield(); });
    const std::string ini = PositionFileName.str();
    const XploreWindow& x = window;
    BrowseHooks hooks;
    hooks.controls = x.hooks.controls;
    hooks.opened = [&explorer, &x, ini](BrowseEngine& engine, rt::Window& w) {
        explorer.Attach(engine);
        explorer.onFormat = [&w, &engine](const std::string& format) {
            w.SetFormat(kBrowseList, format);
            w.SetChoice(kBrowseList, engine.CurrentRow()); // a new format drops the highlight
        };
        // The designed geometry must be read before ApplyXploreSettings moves the list; read
        // later, it would be the kept geometry.
        XploreListSettings designed;
        const rt::Rect r = w.Position(kBrowseList);
        designed.x = r.x;
        designed.y = r.y;
        designed.width = r.w;
        designed.height = r.h;
        designed.font = kDesignFont;
        designed.points = kDesignPoints;
        explorer.Open(ini, designed);
        ApplyXploreSettings(w, kBrowseList, explorer.Settings());
        if (QTreeView* view = ListView(w)) {
            // The format dialog rearranges the columns; the header only orders and sizes.
            view->header()->setSectionsMovable(false);
            view->setToolTip("Click on header to change order, or right-click for options");
            view->header()->setContextMenuPolicy(Qt::CustomContextMenu);
            // The header is the connection's context object, so the captured references are not
            // used once the header is destroyed.
            QObject::connect(view->header(), &QHeaderView::customContextMenuRequested,
                             view->header(), [&w, view](const QPoint& at) {
                                 const int logical = view->header()->logicalIndexAt(at);
                                 // Qt answers -1 for a point beyond the last column, and no event
                                 // is posted then.
                                 if (logical < 0)
                                     return;
                                 rt::EventRecord ev;
                                 ev.event = rt::Event::HeaderPressed;
                                 ev.control = kBrowseList;
                                 // Qt counts columns from 0 and the event from 1, so a right-click
                                 // on the first column posts 1.
                                 ev.keyCode = logical + 1;
                                 ev.rightButton = true;
                                 w.Post(ev);
                             });
        }
        // The key is alerted for the window (0) and for the list; the event hook accepts either
        // source, but only while the list has the focus.
        w.SetAlert(0, kAltF12);
        w.SetAlert(kBrowseList, kAltF12);
        if (x.hooks.opened)
            x.hooks.opened(engine, w);
    };
    hooks.event = [&explorer, &x](BrowseEngine& engine, rt::Window& w, const rt::EventRecord& ev) {
        // A true answer from the caller's hook ends the handling here, so it can replace any of
        // the reactions below.
        if (x.hooks.event && x.hooks.event(engine, w, ev))
            return true;
        if (ev.event == rt::Event::HeaderPressed && ev.control == kBrowseList) {
            // Taken before the click is handled, so that column widths changed in the header since
            // the last call are not lost.
            explorer.TakeListFormat(w.Format(kBrowseList));
            if (!ev.rightButton) {
                // Only item 2, the key sequence, acts; Escape is item 1 and does nothing.
                explorer.HeaderClick(ev.keyCode);
            } else if (rt::Popup("Escape|Key Sequence") == 2) {
                explorer.KeySequence();
            }
            w.Select(kBrowseList);
            return true;
        }
        if (ev.event == rt::Event::Accepted && ev.control == x.propertiesButton) {
            engine.ReadCurrent();
            explorer.TakeListFormat(w.Format(kBrowseList));
            explorer.BeforeFormatDialog();
            XploreFormatBrowseBox(w, kBrowseList, explorer);
            explorer.AfterFormatDialog();
            engine.Refresh(false);
            return true;
        }
        if (ev.event == rt::Event::AlertKey && ev.keyCode == kAltF12 &&
            (ev.control == 0 || ev.control == kBrowseList) && w.Focus() == kBrowseList) {
            explorer.BeforeFormatDialog();
            explorer.RestoreDesigned();
            ApplyXploreSettings(w, kBrowseList, explorer.Settings());
            explorer.AfterFormatDialog();
            engine.Refresh(true);
            return true;
        }
        return false;
    };
    hooks.closing = [&explorer, &x, ini](BrowseEngine& engine, rt::Window& w) {
        // Runs before the layout is gathered, so a change it makes to the list is still kept.
        if (x.hooks.closing)
            x.hooks.closing(engine, w);
        explorer.TakeListFormat(w.Format(kBrowseList));
        const rt::Rect r = w.Position(kBrowseList);
        // A reference into the explorer, not a copy: the geometry must be in place before Close is
        // called.
        XploreListSettings& s = explorer.Settings();
        s.x = r.x;
        s.y = r.y;
        s.width = r.w;
        s.height = r.h;
        explorer.Close(ini);
    };
    RunBrowse(*x.member, x.design, hooks);
}

} // namespace tdp
