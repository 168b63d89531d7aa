#!/usr/bin/env python3
"""Draws the suite's icons and pictures.

Every image is a handful of flat shapes in one palette, written as
ImageMagick drawing commands and rendered with `convert` (imagemagick).
Icons are drawn on a 32-unit grid and rendered at 32x32 and 16x16 (the
small one with heavier outlines so it stays legible); pictures are drawn at
their pixel size. The results are committed, so a build never runs this.

    python3 art/make_art.py            # rewrites every file in art/
"""

import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_DIR = "/usr/share/fonts/truetype"
BOLD = FONT_DIR + "/dejavu/DejaVuSans-Bold.ttf"
TITLE = FONT_DIR + "/liberation2/LiberationSans-Bold.ttf"

# The palette.
INK = "#24384f"  # outlines
NAVY = "#1d3557"
BLUE = "#2f7bbf"
SKY = "#cfe2f3"
AMBER = "#f2a93b"
GREEN = "#3a9d4f"
RED = "#cf3e3e"
PAPER = "#fdfcf7"
SILVER = "#dfe5ec"
STEEL = "#9fb0c2"
WHITE = "#ffffff"
WINDOW = "#efefef"


class Canvas:
    """Collects drawing commands; `sw` is the default outline width."""

    def __init__(self, sw=1.5):
        self.sw = sw
        self.ops = []

    def _add(self, style, prim, transform=""):
        self.ops.append(
            "push graphic-context\n%s%s\n%s\npop graphic-context" % (transform, style, prim)
        )

    def _style(self, fill, stroke, sw):
        s = ("fill '%s' " % fill) if fill else "fill none "
        if stroke:
            s += "stroke '%s' stroke-width %g " % (stroke, self.sw if sw is None else sw)
        else:
            s += "stroke none "
        return s + "stroke-linecap round stroke-linejoin round"

    def circle(self, cx, cy, r, fill=None, stroke=INK, sw=None):
        self._add(self._style(fill, stroke, sw), "circle %g,%g %g,%g" % (cx, cy, cx, cy - r))

    def ellipse(self, cx, cy, rx, ry, fill=None, stroke=INK, sw=None, angle=0):
        t = "translate %g,%g rotate %g\n" % (cx, cy, angle)
        self._add(self._style(fill, stroke, sw), "ellipse 0,0 %g,%g 0,360" % (rx, ry), t)

    def rect(self, x0, y0, x1, y1, fill=None, stroke=INK, sw=None, r=0):
        if r:
            prim = "roundrectangle %g,%g %g,%g %g,%g" % (x0, y0, x1, y1, r, r)
        else:
            prim = "rectangle %g,%g %g,%g" % (x0, y0, x1, y1)
        self._add(self._style(fill, stroke, sw), prim)

    def poly(self, pts, fill=None, stroke=INK, sw=None):
        self._add(self._style(fill, stroke, sw),
                  "polygon " + " ".join("%g,%g" % p for p in pts))

    def line(self, pts, stroke=INK, sw=None):
        self._add(self._style(None, stroke, sw),
                  "polyline " + " ".join("%g,%g" % p for p in pts))

    def path(self, d, fill=None, stroke=INK, sw=None):
        self._add(self._style(fill, stroke, sw), "path '%s'" % d)

    def text(self, x, y, s, size, fill=WHITE, font=BOLD, anchor="middle"):
        style = "fill '%s' stroke none font '%s' font-size %g text-anchor %s" % (
            fill, font, size, anchor)
        self._add(style, "text %g,%g '%s'" % (x, y, s.replace("'", "\\'")))

    def mvg(self):
        return "\n".join(self.ops)


def run(args):
    subprocess.run(args, check=True)


def render(canvas, w, h, out, scale=1.0, background="none"):
    """Renders a canvas to a 32-bit PNG of w x h pixels."""
    if background.startswith("gradient:"):
        base = ["-size", "%dx%d" % (w, h), background]
    else:
        base = ["-size", "%dx%d" % (w, h), "xc:" + background]
    draw = "affine %g 0 0 %g 0 0\n%s" % (scale, scale, canvas.mvg())
    run(["convert"] + base + ["-draw", draw, "png32:" + out])


# ---------------------------------------------------------------------------
# Shared motifs (32-unit grid unless a scale is given).

def disc(c, cx, cy, r, sheen=BLUE):
    c.circle(cx, cy, r, SILVER)
    # a coloured sector catches the light, as on a real disc
    a0, a1 = math.radians(200), math.radians(250)
    c.path("M %g %g L %g %g A %g %g 0 0 1 %g %g Z" % (
        cx, cy, cx + r * 0.9 * math.cos(a0), cy + r * 0.9 * math.sin(a0), r * 0.9, r * 0.9,
        cx + r * 0.9 * math.cos(a1), cy + r * 0.9 * math.sin(a1)), SKY, None)
    a0, a1 = math.radians(20), math.radians(70)
    c.path("M %g %g L %g %g A %g %g 0 0 1 %g %g Z" % (
        cx, cy, cx + r * 0.9 * math.cos(a0), cy + r * 0.9 * math.sin(a0), r * 0.9, r * 0.9,
        cx + r * 0.9 * math.cos(a1), cy + r * 0.9 * math.sin(a1)), sheen, None)
    c.circle(cx, cy, r * 0.34, WHITE)
    c.circle(cx, cy, r * 0.12, STEEL, None)


def note(c, x, y, s=1.0, fill=NAVY):
    """An eighth note whose head is centred at (x, y); s=1 is about 15 units tall."""
    c.ellipse(x, y, 3.4 * s, 2.5 * s, fill, None, angle=-22)
    sx = x + 2.9 * s
    c.rect(sx - 1.0 * s, y - 12.5 * s, sx + 0.4 * s, y - 0.6 * s, fill, None)
    c.path("M %g %g C %g %g %g %g %g %g L %g %g C %g %g %g %g %g %g Z" % (
        sx - 0.3 * s, y - 12.5 * s,
        sx + 1.5 * s, y - 9.5 * s, sx + 5.5 * s, y - 9 * s, sx + 4.2 * s, y - 4.5 * s,
        sx + 3.6 * s, y - 5 * s,
        sx + 4.2 * s, y - 7.5 * s, sx + 1.5 * s, y - 8.5 * s, sx - 0.3 * s, y - 9.5 * s),
        fill, None)


def page(c, x0=6, y0=3, x1=24, y1=29, fold=6, lines=0):
    c.poly([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], PAPER)
    c.poly([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], SILVER)
    for i in range(lines):
        y = y0 + fold + 4 + i * 4
        c.line([(x0 + 3.5, y), (x1 - 3.5, y)], STEEL, 1.5)


def badge(c, kind, cx=23, cy=23, r=7.5):
    """A round corner badge: plus, minus, cross, tick, play, arrow, question."""
    colour = {"plus": GREEN, "minus": RED, "cross": RED, "tick": GREEN, "play": GREEN,
              "arrow": BLUE, "question": AMBER, "globe": BLUE}[kind]
    c.circle(cx, cy, r, colour, WHITE, 1.5)
    k = r * 0.5
    w = 2.6
    if kind == "plus":
        c.line([(cx - k, cy), (cx + k, cy)], WHITE, w)
        c.line([(cx, cy - k), (cx, cy + k)], WHITE, w)
    elif kind == "minus":
        c.line([(cx - k, cy), (cx + k, cy)], WHITE, w)
    elif kind == "cross":
        c.line([(cx - k * 0.8, cy - k * 0.8), (cx + k * 0.8, cy + k * 0.8)], WHITE, w)
        c.line([(cx - k * 0.8, cy + k * 0.8), (cx + k * 0.8, cy - k * 0.8)], WHITE, w)
    elif kind == "tick":
        c.line([(cx - k, cy), (cx - k * 0.2, cy + k * 0.8), (cx + k, cy - k * 0.7)], WHITE, w)
    elif kind == "play":
        c.poly([(cx - k * 0.6, cy - k), (cx + k, cy), (cx - k * 0.6, cy + k)], WHITE, None)
    elif kind == "arrow":
        c.line([(cx - k, cy - k), (cx + k * 0.7, cy + k * 0.7)], WHITE, w)
        c.line([(cx + k * 0.9, cy - k * 0.1), (cx + k * 0.8, cy + k * 0.8),
                (cx - k * 0.1, cy + k * 0.9)], WHITE, w)
    elif kind == "question":
        c.text(cx, cy + r * 0.55, "?", r * 1.6, WHITE)
    elif kind == "globe":
        c.ellipse(cx, cy, r * 0.45, r * 0.9, None, WHITE, 1.2)
        c.line([(cx - r * 0.9, cy), (cx + r * 0.9, cy)], WHITE, 1.2)
        c.line([(cx, cy - r * 0.9), (cx, cy + r * 0.9)], WHITE, 1.2)


def rows(c, x0=4, y0=5, x1=24, n=4, gap=6, fill=SKY):
    for i in range(n):
        y = y0 + i * gap
        c.rect(x0, y, x1, y + gap - 2, fill if i % 2 == 0 else PAPER, INK, None, 1)


def arrow(c, direction, cx=16, cy=16, size=12, fill=BLUE, stem=True):
    """A block arrow pointing up, down, left or right, centred on (cx, cy)."""
    h = size
    if stem:
        pts = [(0, -h), (h * 0.8, -h * 0.1), (h * 0.32, -h * 0.1), (h * 0.32, h),
               (-h * 0.32, h), (-h * 0.32, -h * 0.1), (-h * 0.8, -h * 0.1)]
    else:
        pts = [(0, -h * 0.6), (h, h * 0.5), (-h, h * 0.5)]
    rot = {"up": 0, "right": 90, "down": 180, "left": 270}[direction]
    a = math.radians(rot)
    out = [(cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a))
           for x, y in pts]
    c.poly(out, fill)


def triangle(c, direction, cx, cy, size, fill=NAVY):
    s = size
    pts = {"left": [(cx + s * 0.5, cy - s), (cx + s * 0.5, cy + s), (cx - s * 0.7, cy)],
           "right": [(cx - s * 0.5, cy - s), (cx - s * 0.5, cy + s), (cx + s * 0.7, cy)],
           "up": [(cx - s, cy + s * 0.5), (cx + s, cy + s * 0.5), (cx, cy - s * 0.7)],
           "down": [(cx - s, cy - s * 0.5), (cx + s, cy - s * 0.5), (cx, cy + s * 0.7)]}
    c.poly(pts[direction], fill, INK, 1.2)


def box(c, x0, y0, x1, y1, body=STEEL, lid=SKY):
    """An archive box with a lid and a strap."""
    c.rect(x0 + 1, y0 + 5, x1 - 1, y1, body, INK, None, 1)
    c.rect(x0, y0, x1, y0 + 6, lid, INK, None, 1)
    mx = (x0 + x1) / 2
    c.rect(mx - 3, y0 + 8, mx + 3, y0 + 12, WHITE, INK, 1.2, 1)


def funnel(c):
    c.poly([(3, 5), (23, 5), (15.5, 15), (15.5, 25), (10.5, 28), (10.5, 15)], SKY)


def magnifier(c, cx=13, cy=13, r=8):
    c.line([(cx + r * 0.7, cy + r * 0.7), (cx + r * 1.75, cy + r * 1.75)], NAVY, 4.5)
    c.circle(cx, cy, r, SKY, INK, 2.2)
    c.path("M %g %g A %g %g 0 0 1 %g %g" % (cx - r * 0.55, cy - r * 0.1, r * 0.55, r * 0.55,
                                            cx - r * 0.05, cy - r * 0.6), None, WHITE, 1.8)


def pencil(c, x0, y0, x1, y1, w=3.2):
    """A pencil from its tip (x0, y0) to its end (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    ln = math.hypot(dx, dy)
    ux, uy = dx / ln, dy / ln
    nx, ny = -uy * w, ux * w
    t = 7.0  # length of the sharpened tip
    bx, by = x0 + ux * t, y0 + uy * t
    e = 4.0  # eraser
    ex, ey = x1 - ux * e, y1 - uy * e
    c.poly([(bx + nx, by + ny), (ex + nx, ey + ny), (ex - nx, ey - ny), (bx - nx, by - ny)],
           AMBER)
    c.poly([(ex + nx, ey + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (ex - nx, ey - ny)],
           RED)
    c.poly([(x0, y0), (bx + nx, by + ny), (bx - nx, by - ny)], PAPER)
    c.poly([(x0, y0), (x0 + ux * 2.6 + nx * 0.37, y0 + uy * 2.6 + ny * 0.37),
            (x0 + ux * 2.6 - nx * 0.37, y0 + uy * 2.6 - ny * 0.37)], INK, None)


def sparkle(c, cx, cy, r, fill=AMBER):
    pts = []
    for i in range(8):
        a = math.radians(i * 45 - 90)
        rr = r if i % 2 == 0 else r * 0.36
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.poly(pts, fill, None)


def calendar(c, x0, y0, x1, y1, s=1.0):
    c.rect(x0, y0, x1, y1, PAPER, INK, 1.5 * s, 2 * s)
    c.rect(x0, y0, x1, y0 + (y1 - y0) * 0.26, RED, INK, 1.5 * s, 2 * s)
    for i in (0.3, 0.7):
        x = x0 + (x1 - x0) * i
        c.line([(x, y0 - 3 * s), (x, y0 + 4 * s)], INK, 2.2 * s)
    gx0, gy0 = x0 + (x1 - x0) * 0.1, y0 + (y1 - y0) * 0.36
    cw, ch = (x1 - x0) * 0.8 / 4, (y1 - y0) * 0.56 / 3
    for r in range(3):
        for k in range(4):
            fill = AMBER if (r, k) == (1, 2) else SKY
            c.rect(gx0 + k * cw + cw * 0.12, gy0 + r * ch + ch * 0.12,
                   gx0 + (k + 1) * cw - cw * 0.12, gy0 + (r + 1) * ch - ch * 0.12, fill, None)


def globe(c, cx, cy, r, sw=1.5):
    c.circle(cx, cy, r, BLUE, INK, sw)
    c.ellipse(cx, cy, r * 0.45, r, None, WHITE, sw * 0.8)
    c.line([(cx - r, cy), (cx + r, cy)], WHITE, sw * 0.8)
    c.line([(cx, cy - r), (cx, cy + r)], WHITE, sw * 0.8)
    c.path("M %g %g Q %g %g %g %g" % (cx - r * 0.85, cy - r * 0.5, cx, cy - r * 0.3,
                                      cx + r * 0.85, cy - r * 0.5), None, WHITE, sw * 0.8)
    c.path("M %g %g Q %g %g %g %g" % (cx - r * 0.85, cy + r * 0.5, cx, cy + r * 0.3,
                                      cx + r * 0.85, cy + r * 0.5), None, WHITE, sw * 0.8)


# ---------------------------------------------------------------------------
# Icons: name -> drawing on the 32-unit grid.

def i_app(c):
    disc(c, 14, 14, 12.5)
    note(c, 20, 26, 1.0, AMBER)


def i_albums(c):
    page(c, 5, 2, 25, 30, 6)
    for y in (11, 14, 17):
        c.line([(8, y), (22, y)], STEEL, 1.2)
    note(c, 13, 24, 0.95, BLUE)


def i_song(c):
    note(c, 12, 25, 1.55, BLUE)


def i_cd(c):
    disc(c, 16, 16, 14)


def i_cdplay(c):
    disc(c, 14, 14, 12.5)
    badge(c, "play", 23.5, 23.5, 7.5)


def i_lookup(c):
    disc(c, 14, 14, 12.5)
    badge(c, "globe", 23.5, 23.5, 7.5)


def i_designer(c):
    page(c, 4, 3, 22, 29, 5, 3)
    pencil(c, 15, 27, 28, 6)


def i_backup_red(c):
    c.rect(2, 2, 30, 30, RED, INK, None, 6)
    box(c, 7, 8, 25, 25, WHITE, "#f6d0d0")


def i_addfile(c):
    page(c, 4, 2, 21, 27, 5, 3)
    badge(c, "plus")


def i_extract(c):
    page(c, 4, 2, 21, 27, 5, 3)
    badge(c, "arrow")


def i_delfile(c):
    page(c, 4, 2, 21, 27, 5, 3)
    badge(c, "minus")


def i_new(c):
    page(c, 6, 3, 25, 29, 6)
    sparkle(c, 11, 11, 7.5)


def i_open(c):
    c.path("M 2 8 L 2 27 L 25 27 L 25 11 L 13 11 L 11 8 Z", "#d98d22")
    c.poly([(6, 15), (30, 15), (25, 27), (2, 27)], AMBER)


def i_bug(c):
    for y in (13, 18, 23):
        c.line([(5, y - 2), (10, y)], INK, 1.6)
        c.line([(27, y - 2), (22, y)], INK, 1.6)
    c.line([(13, 6), (10, 2)], INK, 1.5)
    c.line([(19, 6), (22, 2)], INK, 1.5)
    c.ellipse(16, 18.5, 7, 9.5, GREEN)
    c.circle(16, 8.5, 4, NAVY)
    c.line([(16, 11), (16, 27)], INK, 1.3)
    c.circle(13, 16, 1.3, WHITE, None)
    c.circle(19, 21, 1.3, WHITE, None)


def i_stats(c):
    c.line([(3, 28), (29, 28)], INK, 2)
    c.rect(5, 16, 10, 28, BLUE, INK, None)
    c.rect(13, 8, 18, 28, AMBER, INK, None)
    c.rect(21, 12, 26, 28, GREEN, INK, None)


def i_help(c):
    c.circle(16, 16, 13.5, BLUE)
    c.text(16, 24, "?", 21, WHITE)


def i_notepad(c):
    c.rect(5, 4, 27, 30, "#fff4c2", INK, None, 2)
    c.rect(5, 4, 27, 9, AMBER, INK, None, 2)
    for y in (14, 18, 22, 26):
        c.line([(8.5, y), (23.5, y)], STEEL, 1.4)
    for x in (10, 16, 22):
        c.line([(x, 2), (x, 7)], INK, 1.8)


def i_backup(c):
    box(c, 4, 12, 28, 30)
    arrow(c, "down", 16, 7, 6.5, GREEN)


def i_ok(c):
    c.circle(16, 16, 13.5, GREEN)
    c.line([(9, 16.5), (14, 21.5), (23.5, 10.5)], WHITE, 3.6)


def i_cancel(c):
    c.circle(16, 16, 13.5, RED)
    c.line([(10.5, 10.5), (21.5, 21.5)], WHITE, 3.6)
    c.line([(10.5, 21.5), (21.5, 10.5)], WHITE, 3.6)


def i_close(c):
    c.rect(4, 3, 19, 29, SKY, INK, None, 1)
    c.poly([(4, 3), (14, 7), (14, 31), (4, 29)], BLUE)
    c.circle(11.5, 17, 1.2, WHITE, None)
    arrow(c, "right", 23, 16, 6.5, GREEN)


def i_delete(c):
    c.rect(7, 9, 25, 30, SILVER, INK, None, 2)
    for x in (12, 16, 20):
        c.line([(x, 13), (x, 26)], STEEL, 1.6)
    c.rect(4, 5, 28, 9, STEEL, INK, None, 1)
    c.rect(12, 2, 20, 5, None, INK, None, 1)
    badge(c, "cross", 24, 24, 6.5)


def i_ditto(c):
    c.rect(3, 5, 29, 27, PAPER, INK, None, 3)
    c.line([(11, 10), (9, 20)], NAVY, 3.4)
    c.line([(17, 10), (15, 20)], NAVY, 3.4)


def i_edit(c):
    pencil(c, 4, 28, 27, 5, 3.8)


def tray(c):
    c.path("M 3 18 L 3 29 L 29 29 L 29 18 L 22 18 L 22 22 L 10 22 L 10 18 Z", STEEL)


def i_export(c):
    tray(c)
    arrow(c, "up", 16, 10, 8, GREEN)


def i_import(c):
    tray(c)
    arrow(c, "down", 16, 10, 8, BLUE)


def i_find(c):
    magnifier(c, 13, 13, 8.5)


def i_insert(c):
    rows(c, 3, 4, 25, 4, 6)
    badge(c, "plus", 23.5, 23.5, 7)


def i_mark(c):
    rows(c, 3, 4, 25, 4, 6)
    badge(c, "tick", 23.5, 23.5, 7)


def i_moveup(c):
    arrow(c, "up", 16, 16, 13, GREEN)


def i_movedown(c):
    arrow(c, "down", 16, 16, 13, GREEN)


def i_nextsong(c):
    note(c, 9, 24, 1.25, BLUE)
    triangle(c, "right", 24, 16, 6, GREEN)


def i_playlist(c):
    for i, y in enumerate((7, 13, 19, 25)):
        c.line([(3, y), (17 if i < 2 else 13, y)], NAVY, 2.4)
    c.circle(23, 21, 8, GREEN)
    c.poly([(20.5, 16.5), (27.5, 21), (20.5, 25.5)], WHITE, None)


def i_query(c):
    funnel(c)
    badge(c, "question", 23, 23, 7.5)


def i_reset_query(c):
    funnel(c)
    badge(c, "cross", 23, 23, 7.5)


def i_first(c):
    c.rect(6, 8, 9, 24, NAVY, INK, 1.2)
    triangle(c, "left", 18, 16, 8)


def i_prior(c):
    triangle(c, "left", 12, 16, 7.5)
    triangle(c, "left", 22, 16, 7.5)


def i_up(c):
    triangle(c, "up", 16, 17, 10)


def i_down(c):
    triangle(c, "down", 16, 15, 10)


def i_next(c):
    triangle(c, "right", 10, 16, 7.5)
    triangle(c, "right", 20, 16, 7.5)


def i_last(c):
    triangle(c, "right", 14, 16, 8)
    c.rect(23, 8, 26, 24, NAVY, INK, 1.2)


def i_rec_up(c):
    arrow(c, "up", 16, 17, 12, BLUE)


def i_rec_top(c):
    c.rect(5, 3, 27, 6.5, NAVY, INK, 1.2)
    arrow(c, "up", 16, 19, 10.5, BLUE)


def i_rec_down(c):
    arrow(c, "down", 16, 15, 12, BLUE)


def i_rec_bottom(c):
    arrow(c, "down", 16, 13, 10.5, BLUE)
    c.rect(5, 25.5, 27, 29, NAVY, INK, 1.2)


def i_wizard(c):
    c.line([(5, 28), (20, 13)], NAVY, 4.2)
    c.line([(17.5, 15.5), (20, 13)], WHITE, 2.4)
    sparkle(c, 23, 9, 7.5)
    sparkle(c, 10, 8, 4, BLUE)
    sparkle(c, 27, 22, 4, GREEN)


def i_checkbox(c):
    c.rect(4, 4, 28, 28, WHITE, INK, None, 2)
    c.line([(9, 16), (14, 21.5), (23.5, 10)], GREEN, 4)


def i_small_tick(c):
    c.line([(6, 16.5), (13, 24), (26, 8.5)], GREEN, 5)


ICONS = [
    # file name, drawing, where it is used
    ("RORURE.ICO", i_app, "program icon of the catalogue and its windows"),
    ("NOTEPAGE.ICO", i_albums, "frame toolbar: Albums button; CD binder pages and report progress windows"),
    ("NOTE.ICO", i_song, "frame toolbar: Songs button; song and album forms: play-file and read-disc buttons"),
    ("SMCD.ICO", i_cd, "frame toolbar: Play CD button"),
    ("CDPLAY.ICO", i_cdplay, "CD player window"),
    ("109.ICO", i_lookup, "album browses: disc lookup wizard button"),
    ("022.ICO", i_designer, "report designer frame"),
    ("RED.ICO", i_backup_red, "default window icon of the backup program"),
    ("ADDFILE.ICO", i_addfile, "backup program: frame icon and Zip Items toolbar button"),
    ("Extrfile.ico", i_extract, "backup program toolbar: Unzip Items"),
    ("Delfile.ico", i_delfile, "backup program toolbar: Delete Items"),
    ("New.ico", i_new, "backup program toolbar: New Archive"),
    ("Open.ico", i_open, "backup program toolbar: Open Archive"),
    ("Bugtest.ico", i_bug, "backup program toolbar: Test Data Integrity"),
    ("Statist.ico", i_stats, "backup program toolbar: Archive Information"),
    ("HELP.ICO", i_help, "report designer toolbar: Get Help; backup program toolbar: About"),
    ("Notepad.ico", i_notepad, "backup program toolbar: Archive Comment"),
    ("backup.ico", i_backup, "Backup / Restore window"),
    ("OK.ICO", i_ok, "OK, Finish and Ok buttons of forms, wizards and preferences"),
    ("CANCEL.ICO", i_cancel, "Cancel and Exit buttons of forms, wizards and preferences"),
    ("close.ico", i_close, "Close buttons of browses, select lists and the tip of the day"),
    ("DELETE.ICO", i_delete, "report designer toolbar: Delete This Record"),
    ("DITTO.ICO", i_ditto, "report designer toolbar: Previous value"),
    ("EDIT.ICO", i_edit, "report designer toolbar: Edit This Record"),
    ("EXPORT.ICO", i_export, "song browses: Export button"),
    ("IMPORT.ICO", i_import, "song browses: Import button"),
    ("FIND.ICO", i_find, "report designer toolbar: Locate record"),
    ("INSERT.ICO", i_insert, "report designer toolbar: Insert a New Record"),
    ("MARK.ICO", i_mark, "report designer toolbar: Select This Record"),
    ("MOVEUP.ICO", i_moveup, "explorer list format dialog: Move Column Left"),
    ("MOVEDOWN.ICO", i_movedown, "explorer list format dialog: Move Column Right"),
    ("NEXTSONG.ICO", i_nextsong, "song browses: Album button"),
    ("SMM_PLAY.ICO", i_playlist, "Generate Play List window"),
    ("SQBE_HLP.ICO", i_query, "browses: Query button"),
    ("SQBE_GO.ICO", i_reset_query, "browses: Reset query button"),
    ("VCRFIRST.ICO", i_first, "report designer toolbar: Go to the First Page"),
    ("VCRPRIOR.ICO", i_prior, "report designer toolbar: Go to the Prior Page"),
    ("VCRUP.ICO", i_up, "report designer toolbar: Go to the Prior Record"),
    ("VCRDOWN.ICO", i_down, "report designer toolbar: Go to the Next Record"),
    ("VCRNEXT.ICO", i_next, "report designer toolbar: Go to the Next Page"),
    ("VCRLAST.ICO", i_last, "report designer toolbar: Go to the Last Page"),
    ("vsmoveup.ico", i_rec_up, "album form and playlist details: Move record up one"),
    ("vsmoveBg.ico", i_rec_top, "album form and playlist details: Move record to the top"),
    ("vsmovedn.ico", i_rec_down, "album form and playlist details: Move record down one"),
    ("vsmovEnd.ico", i_rec_bottom, "album form and playlist details: Move record to the bottom"),
    ("WIZARD.ICO", i_wizard, "set-up wizard window; preferences: setup wizard button; album browses: wizard buttons"),
    ("~bscheck.ico", i_checkbox, "explorer list format dialog: tick of a shown column"),
    ("~SmallTik.Ico", i_small_tick, "file manager list: tick of a tagged file"),
]


def make_icon(tmp, name, draw):
    pngs = []
    for size in (16, 32):
        # Outlines a little heavier at 16x16: one whole pixel.
        c = Canvas(sw=2.0 if size == 16 else 1.5)
        draw(c)
        png = os.path.join(tmp, "%s-%d.png" % (name, size))
        render(c, size, size, png, size / 32.0)
        pngs.append(png)
    run(["convert"] + pngs + ["ICO:" + os.path.join(HERE, name)])


# ---------------------------------------------------------------------------
# Pictures.

def panel_background(w, h):
    return "gradient:%s-%s" % (BLUE, NAVY)


def p_banner(c, w, h):
    # 312 x 64: the program's name beside its disc, for the splash and About.
    disc(c, 34, 32, 25)
    note(c, 46, 50, 1.2, AMBER)
    c.text(72, 40, "Tunedeck Pro", 31, WHITE, TITLE, "start")
    c.line([(73, 49), (290, 49)], AMBER, 2)


def p_toolbar(c, w, h):
    # 160 x 26: a small name plate for the end of the frame's toolbar.
    c.rect(0.5, 0.5, w - 0.5, h - 0.5, NAVY, None, 0, 5)
    disc(c, 13, 13, 9, AMBER)
    c.text(28, 18, "Tunedeck Pro", 14, WHITE, TITLE, "start")


def p_logo(c, w, h):
    # 200 x 60: printed in report headers; white paper, dark ink.
    disc(c, 30, 30, 24)
    note(c, 42, 47, 1.1, AMBER)
    c.text(62, 36, "Tunedeck Pro", 20, NAVY, TITLE, "start")
    c.line([(63, 43), (190, 43)], BLUE, 2)


def p_bulb(c, w, h):
    # 32 x 48: light bulb of the tip of the day.
    for a in (-150, -115, -65, -30):
        r = math.radians(a)
        c.line([(16 + 12.5 * math.cos(r), 15 + 12.5 * math.sin(r)),
                (16 + 15.5 * math.cos(r), 15 + 15.5 * math.sin(r))], AMBER, 2)
    c.path("M 10.5 30 C 10 24 5.5 22 5.5 15.5 A 10.5 10.5 0 0 1 26.5 15.5 "
           "C 26.5 22 22 24 21.5 30 Z", "#ffe27a", INK, 1.6)
    c.path("M 13 18 Q 16 14 19 18", None, "#d98d22", 1.4)
    c.line([(16, 18), (16, 29)], "#d98d22", 1.2)
    c.rect(10.5, 30, 21.5, 39, STEEL, INK, 1.4, 1.5)
    c.line([(11, 33), (21, 33)], INK, 1)
    c.line([(11, 36), (21, 36)], INK, 1)
    c.path("M 13 39 L 19 39 L 17.5 43 L 14.5 43 Z", NAVY, INK, 1)
    c.path("M 10 11 A 7 7 0 0 1 14 7.5", None, WHITE, 2)


def p_wizard_welcome(c, w, h):
    c.circle(w / 2, 66, 44, "#3d8ccc", None)
    disc(c, w / 2, 66, 34)
    note(c, 70, 118, 1.8, AMBER)
    note(c, 24, 40, 0.9, WHITE)
    note(c, 84, 24, 0.7, SKY)
    c.text(w / 2, h - 12, "Tunedeck Pro", 12, WHITE, TITLE)


def p_wizard_date(c, w, h):
    c.circle(w / 2, 70, 44, "#3d8ccc", None)
    calendar(c, 20, 40, w - 20, 104, 1.4)
    c.text(w / 2, 132, "12 / 31", 15, WHITE, TITLE)


def p_wizard_finish(c, w, h):
    c.circle(w / 2, 70, 44, "#3d8ccc", None)
    c.line([(30, 32), (30, 118)], SILVER, 3)
    sq = 9
    for r in range(3):
        for k in range(5):
            fill = WHITE if (r + k) % 2 == 0 else NAVY
            c.rect(31 + k * sq, 32 + r * sq, 31 + (k + 1) * sq, 32 + (r + 1) * sq, fill, None)
    c.rect(31, 32, 31 + 5 * sq, 32 + 3 * sq, None, INK, 1.2)
    c.circle(68, 98, 18, GREEN, WHITE, 2.5)
    c.line([(59, 98), (66, 105), (78, 91)], WHITE, 4.5)


def p_wizard_labels(c, w, h):
    c.circle(w / 2, 70, 44, "#3d8ccc", None)
    # a disc case with its label
    c.rect(14, 22, 70, 78, SKY, INK, 1.5, 2)
    c.rect(18, 26, 66, 74, WHITE, INK, 1, 1)
    disc(c, 42, 50, 19)
    # a cassette in front
    c.rect(38, 76, 94, 112, SILVER, INK, 1.5, 3)
    c.rect(44, 80, 88, 92, PAPER, INK, 1, 1)
    c.line([(47, 86), (85, 86)], BLUE, 1.5)
    c.rect(50, 96, 82, 108, NAVY, INK, 1, 2)
    c.circle(58, 102, 3.2, WHITE, None)
    c.circle(74, 102, 3.2, WHITE, None)
    sparkle(c, 84, 26, 9)
    sparkle(c, 20, 110, 5, SKY)


def p_wizard_lookup(c, w, h):
    c.circle(w / 2, 70, 44, "#3d8ccc", None)
    disc(c, 40, 58, 26)
    globe(c, 70, 96, 22, 2)
    c.path("M 70 52 Q 90 56 90 70", None, AMBER, 2.5)
    c.poly([(86, 68), (94, 68), (90, 76)], AMBER, None)
    c.path("M 36 100 Q 20 96 22 84", None, AMBER, 2.5)
    c.poly([(18, 86), (26, 86), (22, 78)], AMBER, None)


def p_cdplayer(c, w, h):
    # 48 x 48: status picture of the CD player.
    c.rect(3, 22, 45, 44, SILVER, INK, 1.5, 3)
    c.rect(7, 27, 27, 33, NAVY, None)
    c.text(17, 32.5, "0:00", 6, "#8fe08f", BOLD)
    for i, x in enumerate((8, 17, 26, 35)):
        c.rect(x, 36, x + 6, 40, [GREEN, STEEL, STEEL, RED][i], INK, 1, 1)
    c.rect(30, 27, 41, 32, STEEL, INK, 1)
    disc(c, 24, 14, 12)


def p_trumpet(c, w, h):
    # 48 x 32: the quick locator's picture.
    c.rect(6, 13, 34, 17, AMBER, INK, 1.2)
    c.path("M 34 15 L 44 5 L 44 27 Z", AMBER, INK, 1.4)
    c.ellipse(44, 16, 2.4, 11, "#d98d22", INK, 1.2)
    c.rect(2, 12.5, 6, 17.5, "#d98d22", INK, 1.2)
    for x in (14, 19, 24):
        c.rect(x, 7, x + 3, 13, "#d98d22", INK, 1)
        c.circle(x + 1.5, 6, 2, SILVER, INK, 1)
    c.path("M 12 17 Q 20 26 28 17", None, INK, 1.4)


def p_filecab(c, w, h):
    # 64 x 80: filing cabinet of the binder pages.
    c.rect(10, 6, 54, 76, STEEL, INK, 1.6, 3)
    for i in range(3):
        y = 10 + i * 22
        c.rect(14, y, 50, y + 19, SILVER, INK, 1.3, 2)
        c.rect(25, y + 4, 39, y + 8, PAPER, INK, 1)
        c.rect(28, y + 11, 36, y + 14, NAVY, None)
    c.rect(18, 2, 36, 12, PAPER, INK, 1.2, 1)
    note(c, 27, 10, 0.45, BLUE)


def p_backup_picture(c, w, h):
    # 116 x 96: picture of the Backup / Restore window.
    c.rect(0, 0, w, h, SKY, None)
    box(c, 30, 40, 90, 86)
    disc(c, 40, 28, 20)
    arrow(c, "down", 82, 22, 12, GREEN)


def p_backup_about(c, w, h):
    # 96 x 96: About window of the backup program.
    c.rect(2, 2, w - 2, h - 2, RED, INK, 1.5, 14)
    box(c, 20, 26, 76, 80, WHITE, "#f6d0d0")
    c.text(48, 20, "ZIP", 14, WHITE, TITLE)


PICTURES = [
    # file name, size, drawing, background, where it is used
    ("tdp2000a.gif", (312, 64), p_banner, "panel",
     "splash window, About window and the report designer's About: name banner"),
    ("tdptoolb.gif", (160, 26), p_toolbar, "none", "frame toolbar: name plate (unless a frame logo is set)"),
    ("LOGO.GIF", (200, 60), p_logo, WHITE, "report header picture of the Top 40 report (unless a logo is set)"),
    ("bulb.gif", (32, 48), p_bulb, "none", "tip of the day window"),
    ("001.GIF", (104, 160), p_wizard_welcome, "panel",
     "set-up wizard: Welcome, User Defined Key Field and Start Up pages"),
    ("BS00847A.GIF", (104, 160), p_wizard_date, "panel", "set-up wizard: Date page"),
    ("FINISH.BMP", (104, 160), p_wizard_finish, "panel", "set-up wizard: Done page"),
    ("WIZARD.BMP", (104, 160), p_wizard_labels, "panel", "label wizard: first step"),
    ("cddbwiz1.gif", (104, 160), p_wizard_lookup, "panel", "disc lookup submission wizard"),
    ("CDPLAYER.GIF", (48, 48), p_cdplayer, "none", "CD player window: Status group"),
    ("TRUMPET.GIF", (48, 32), p_trumpet, "none", "select lists and browses: beside the quick locator"),
    ("FILECAB.GIF", (64, 80), p_filecab, "none", "CD binder pages window"),
    ("IMAGES01.GIF", (116, 96), p_backup_picture, SKY, "Backup / Restore window"),
    ("0001132.gif", (96, 96), p_backup_about, "none", "About window of the backup program"),
]


def make_picture(tmp, name, size, draw, background):
    w, h = size
    c = Canvas(1.5)
    draw(c, w, h)
    png = os.path.join(tmp, name + ".png")
    bg = panel_background(w, h) if background == "panel" else background
    render(c, w, h, png, 1.0, bg)
    out = os.path.join(HERE, name)
    ext = name.rsplit(".", 1)[1].lower()
    if ext == "gif":
        if background == "none":
            # GIF keeps one transparent colour: cut the soft edge at half.
            args = ["-channel", "A", "-threshold", "50%", "+channel", "+dither", "-colors", "63"]
        else:
            args = ["-background", WINDOW, "-flatten", "+dither", "-colors", "64"]
        run(["convert", png] + args + ["GIF:" + out])
    elif ext == "bmp":
        # 8-bit palette, run-length coded: small, and read by every BMP reader.
        run(["convert", png, "-background", WINDOW, "-flatten", "+dither", "-colors", "64",
             "-type", "Palette", "-compress", "RLE", "BMP3:" + out])
    else:
        raise SystemExit("no writer for " + name)


def main():
    only = set(sys.argv[1:])
    with tempfile.TemporaryDirectory() as tmp:
        for name, draw, _ in ICONS:
            if not only or name in only:
                make_icon(tmp, name, draw)
        for name, size, draw, background, _ in PICTURES:
            if not only or name in only:
                make_picture(tmp, name, size, draw, background)


if __name__ == "__main__":
    main()
