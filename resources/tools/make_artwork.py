#!/usr/bin/env python3
"""Draws the installer's artwork: skins, logo, icons and sprite sheets under
resources/images/, the program icon resources/icon/quillnest.ico, and the
contact sheet docs/artwork.png.

Not part of the build: the generated files are committed. Needs Debian's
python3-pil, python3-numpy, fonts-arphic-ukai, fonts-dejavu-core and zopfli.

Everything is drawn as signed-distance shapes on a canvas four times the final
size in premultiplied RGBA and box-filtered down, which gives smooth edges at
1:1 on screen. The look: rice paper, ink and deep blue-grey, with one seal-red
accent, for a writing application called 墨舟 (ink boat).

Every image is drawn for three display scales from the same shapes: at its
96-dpi size (NAME.png), and at 1.5 and 2 times that size (NAME@1.5x.png,
NAME@2x.png) for screens at 144 and 192 dpi. Shapes, text and noise are laid
out in the 96-dpi image's pixels at every scale, so the larger versions are
the same picture with finer detail, not an enlargement; a size that is not
whole at 1.5 times is rounded up, and the engine draws the version at its
scale (1.5 or 2) times its 96-dpi size.

    make_artwork.py [--root REPO] [--only NAME] [--scale 1|1.5|2]
    make_artwork.py --reencode [--root REPO]

--reencode writes the committed images again through the PNG writer below,
without drawing them: the same pixels, checked, in the smallest file.
"""

import argparse
import io
import math
import os
import struct
import subprocess
import tempfile
import zlib

import numpy as np
from PIL import Image, ImageDraw, ImageFont

SS = 4  # supersampling factor
SCALES = (1, 1.5, 2)  # the display scales every image is drawn for

KAI = "/usr/share/fonts/truetype/arphic/ukai.ttc"
SERIF = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def hexrgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


PAPER = hexrgb("F4F1EA")
PAPER_DEEP = hexrgb("E6E0D4")
INK = hexrgb("26313F")
INK_SOFT = hexrgb("3A4A5C")
SLATE = hexrgb("46708C")
SLATE_LIGHT = hexrgb("7FA0B6")
MIST = hexrgb("C9D4DC")
SEAL = hexrgb("B24A3B")
OCHRE = hexrgb("C4933A")
TEAL = hexrgb("3C7D86")
WHITE = (1.0, 1.0, 1.0)


# ---------------------------------------------------------------- canvas

class Canvas:
    """A picture of width x height 96-dpi pixels drawn at `scale` times that
    size: w, h, X and Y are in 96-dpi pixels at every scale, pw x ph is the
    size of the image written."""

    def __init__(self, width, height, background=None, scale=1):
        self.w, self.h, self.k = width, height, scale
        self.pw, self.ph = math.ceil(width * scale), math.ceil(height * scale)
        self.px = np.zeros((self.ph * SS, self.pw * SS, 4), np.float64)  # premultiplied
        ys = (np.arange(self.ph * SS) + 0.5) / (SS * scale)
        xs = (np.arange(self.pw * SS) + 0.5) / (SS * scale)
        self.X, self.Y = np.meshgrid(xs, ys)
        if background is not None:
            self.px[..., :3] = background
            self.px[..., 3] = 1.0

    # canvas samples per 96-dpi pixel
    @property
    def density(self):
        return SS * self.k

    # coverage from a signed distance in 96-dpi pixels (negative inside)
    def cover(self, sdf):
        return np.clip(0.5 - sdf * self.density, 0.0, 1.0)

    def paint(self, coverage, colour, alpha=1.0):
        """Composites a colour (rgb tuple or HxWx3 array) over the canvas."""
        a = np.clip(coverage * alpha, 0.0, 1.0)[..., None]
        colour = np.asarray(colour, np.float64)
        src = np.concatenate([np.broadcast_to(colour, self.px[..., :3].shape) * a, a], axis=2)
        self.px = src + self.px * (1.0 - a)

    def fill(self, sdf, colour, alpha=1.0):
        self.paint(self.cover(sdf), colour, alpha)

    def image(self):
        h, w = self.ph, self.pw
        small = self.px.reshape(h, SS, w, SS, 4).mean(axis=(1, 3))
        a = small[..., 3:4]
        rgb = np.where(a > 1e-6, small[..., :3] / np.maximum(a, 1e-6), 0.0)
        out = np.concatenate([rgb, a], axis=2)
        return Image.fromarray(np.clip(np.round(out * 255), 0, 255).astype(np.uint8), "RGBA")

    def text_mask(self, text, font_path, size, x, y, index=0, spacing=0.0):
        """Coverage of text whose top-left ink box starts at (x, y), 96-dpi pixels."""
        d = self.density
        font = ImageFont.truetype(font_path, int(size * d), index=index)
        mask = Image.new("L", (self.pw * SS, self.ph * SS), 0)
        draw = ImageDraw.Draw(mask)
        if spacing:
            cx = x * d
            for ch in text:
                box = draw.textbbox((0, 0), ch, font=font)
                draw.text((cx - box[0], y * d - font.getbbox(text)[1]), ch, font=font, fill=255)
                cx += (box[2] - box[0]) + spacing * d
        else:
            box = draw.textbbox((0, 0), text, font=font)
            draw.text((x * d - box[0], y * d - box[1]), text, font=font, fill=255)
        return np.asarray(mask, np.float64) / 255.0


def text_size(text, font_path, size, index=0, spacing=0.0):
    font = ImageFont.truetype(font_path, int(size * SS), index=index)
    box = font.getbbox(text)
    width = (box[2] - box[0]) / SS
    if spacing:
        width = sum((font.getbbox(c)[2] - font.getbbox(c)[0]) / SS for c in text) + spacing * (len(text) - 1)
    return width, (box[3] - box[1]) / SS


# ---------------------------------------------------------------- shapes

def circle(c, cx, cy, r):
    return np.hypot(c.X - cx, c.Y - cy) - r


def ring(c, cx, cy, r, width):
    return np.abs(circle(c, cx, cy, r)) - width / 2


def box(c, x, y, w, h, r=0.0):
    cx, cy, hw, hh = x + w / 2, y + h / 2, w / 2, h / 2
    qx = np.abs(c.X - cx) - (hw - r)
    qy = np.abs(c.Y - cy) - (hh - r)
    return np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0) - r


def segment(c, ax, ay, bx, by, width):
    px, py = c.X - ax, c.Y - ay
    dx, dy = bx - ax, by - ay
    t = np.clip((px * dx + py * dy) / (dx * dx + dy * dy), 0, 1)
    return np.hypot(px - dx * t, py - dy * t) - width / 2


def polyline(c, points, width):
    d = None
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        s = segment(c, ax, ay, bx, by, width)
        d = s if d is None else np.minimum(d, s)
    return d


def rounded_triangle(c, points, radius):
    """Distance to a triangle grown by radius (rounded corners)."""
    d = None
    cx = sum(p[0] for p in points) / 3
    cy = sum(p[1] for p in points) / 3
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        nx, ny = y1 - y0, -(x1 - x0)
        n = math.hypot(nx, ny)
        if (cx - x0) * nx + (cy - y0) * ny > 0:
            nx, ny = -nx, -ny
        e = ((c.X - x0) * nx + (c.Y - y0) * ny) / n
        d = e if d is None else np.maximum(d, e)
    return d - radius


def union(*ds):
    return np.minimum.reduce(ds)


def intersect(*ds):
    return np.maximum.reduce(ds)


def subtract(a, b):
    return np.maximum(a, -b)


def vgradient(c, y0, y1, top, bottom):
    t = np.clip((c.Y - y0) / (y1 - y0), 0, 1)[..., None]
    return np.asarray(top) * (1 - t) + np.asarray(bottom) * t


def value_noise(c, cell, seed):
    """Smooth noise in [0, 1] at the canvas's resolution, from a coarse random
    grid laid out in 96-dpi pixels (the same grid at every scale)."""
    rng = np.random.default_rng(seed)
    gw, gh = max(2, c.w // cell + 2), max(2, c.h // cell + 2)
    grid = Image.fromarray((rng.random((gh, gw)) * 255).astype(np.uint8), "L")
    step = round(cell * c.density)
    big = grid.resize((gw * step, gh * step), Image.BICUBIC)
    return np.asarray(big, np.float64)[: c.ph * SS, : c.pw * SS] / 255.0


def boat(c, cx, cy, length, figure=True, colour=INK, alpha=1.0):
    """A small sampan: a slim hull with raised, pointed ends, a low arched
    canopy and, when there is room, a boatman with his pole. cy is the deck."""
    a = length / 2
    u = (c.X - cx) / a
    rise = 0.075 * length
    deck_line = cy - rise * u ** 4 - 0.02 * length * u ** 2
    keel = cy + 0.085 * length * (1 - u ** 2) - rise * u ** 4 - 0.02 * length * u ** 2
    hull = np.maximum.reduce([deck_line - c.Y, c.Y - keel, (np.abs(u) - 1.0) * a])
    hood_cx = cx + 0.05 * length
    hood = intersect((np.hypot((c.X - hood_cx) / (0.18 * length), (c.Y - cy) / (0.14 * length)) - 1.0) * 0.14 * length,
                     c.Y - cy - 0.02 * length)
    shape = union(hull, hood)
    c.fill(shape, colour, alpha)
    # a paler band under the canopy's rim gives it depth at larger sizes
    if length >= 40:
        c.fill(segment(c, cx - 0.09 * length, cy - 0.005 * length, cx + 0.19 * length, cy - 0.005 * length,
                       0.018 * length), PAPER if colour != PAPER else INK, 0.25 * alpha)
    if figure:
        fx = cx - 0.30 * length
        w = max(0.8, 0.03 * length)
        c.fill(segment(c, fx, cy - 0.01 * length, fx + 0.015 * length, cy - 0.19 * length, w * 1.7), colour, alpha)
        c.fill(circle(c, fx + 0.02 * length, cy - 0.235 * length, 0.035 * length), colour, alpha)
        c.fill(segment(c, fx - 0.14 * length, cy + 0.14 * length, fx + 0.10 * length, cy - 0.38 * length, w * 0.65),
               colour, alpha)


def ridge(xs, seed, base, amp, freqs):
    rng = np.random.default_rng(seed)
    h = np.full_like(xs, base)
    for f, weight in freqs:
        phase = rng.random() * 6.283
        h -= amp * weight * (0.5 + 0.5 * np.sin(xs * f + phase))
    return h


def mountains(c, layers, seed, reflect_at=None):
    """Ink-wash ridges: dark at the crest, fading into mist below."""
    noise = value_noise(c, 18, seed)
    for i, (base, amp, colour, fade, strength) in enumerate(layers):
        h = ridge(c.X, seed + i * 7, base, amp, [(0.011, 0.55), (0.027, 0.3), (0.071, 0.1), (0.19, 0.05)])
        depth = c.Y - h
        inside = np.clip(depth * c.density + 0.5, 0, 1)
        wash = np.exp(-np.maximum(depth, 0) / fade) * (0.75 + 0.5 * (noise - 0.5))
        alpha = inside * np.clip(0.25 + 0.75 * wash, 0, 1) * strength
        if reflect_at is not None:
            alpha = np.where(c.Y < reflect_at, alpha, 0.0)
            mirrored_depth = (2 * reflect_at - c.Y) - h
            refl = np.clip(mirrored_depth * c.density + 0.5, 0, 1) * np.where(c.Y >= reflect_at, 1.0, 0.0)
            refl *= np.clip(0.25 + 0.75 * np.exp(-np.maximum(mirrored_depth, 0) / fade), 0, 1) * strength * 0.28
            refl *= 0.85 + 0.3 * (0.5 + 0.5 * np.sin(c.Y * 1.9))  # ripples
            c.paint(refl, colour)
        c.paint(alpha, colour)


def paper_grain(c, seed, amount=0.012):
    rng = np.random.default_rng(seed)
    fine = rng.normal(0, 1, (c.ph * SS, c.pw * SS))
    fibres = value_noise(c, 3, seed + 1) - 0.5
    g = (fine * 0.5 + fibres * 2.0) * amount
    c.px[..., :3] = np.clip(c.px[..., :3] + g[..., None] * c.px[..., 3:4], 0, 1)


def seal(c, x, y, size, text="墨舟"):
    """A small square seal-red chop with the name cut in white."""
    c.fill(box(c, x, y, size, size, size * 0.12), SEAL, 0.92)
    inner = box(c, x + size * 0.1, y + size * 0.1, size * 0.8, size * 0.8, size * 0.05)
    c.fill(np.abs(inner) - size * 0.025, PAPER, 0.85)
    tw, th = text_size(text[0], KAI, size * 0.34)
    for i, ch in enumerate(text):
        m = c.text_mask(ch, KAI, size * 0.34, x + (size - tw) / 2, y + size * 0.14 + i * size * 0.37)
        c.paint(m, PAPER, 0.95)


# ---------------------------------------------------------------- skins

def sky_and_water(c, horizon, seed):
    c.px[..., :3] = vgradient(c, 0, horizon, hexrgb("E4EAEE"), PAPER)
    c.px[..., 3] = 1.0
    water = vgradient(c, horizon, c.h, hexrgb("EEEDE6"), hexrgb("E2E5E3"))
    c.paint(np.where(c.Y >= horizon, 1.0, 0.0), water)
    # faint horizontal ripple strokes on the water
    rng = np.random.default_rng(seed)
    for _ in range(26):
        y = horizon + 4 + rng.random() * (c.h - horizon - 8)
        x = rng.random() * c.w
        length = 20 + rng.random() * 70
        c.fill(segment(c, x, y, x + length, y, 0.7), SLATE, 0.10 + 0.08 * rng.random())


def skin_a(scale=1):
    c = Canvas(450, 340, scale=scale)
    horizon = 222
    sky_and_water(c, horizon, 11)
    # a pale morning sun behind the peaks
    glow = np.exp(-((c.X - 338) ** 2 + (c.Y - 92) ** 2) / (2 * 46.0 ** 2))
    c.paint(glow, hexrgb("F6E3D4"), 0.55)
    c.fill(circle(c, 338, 92, 22), hexrgb("E9B9A2"), 0.55)
    mountains(c, [
        (150, 70, hexrgb("A9B8C4"), 40, 0.55),
        (182, 60, hexrgb("7D93A5"), 26, 0.65),
        (206, 42, hexrgb("4E6478"), 18, 0.75),
        (222, 20, hexrgb("33465A"), 10, 0.6),
    ], 5, reflect_at=horizon)
    # mist band over the water line
    mist = np.exp(-((c.Y - (horizon - 6)) / 12.0) ** 2)
    c.paint(mist, PAPER, 0.55)
    boat(c, 120, 246, 46)
    # its reflection, broken by ripples
    rc = Canvas(450, 340, scale=scale)
    boat(rc, 120, 246, 46)
    flipped = rc.px[::-1]
    shift = int((340 - 2 * 250) * rc.density)  # mirror about the waterline at y 250
    refl = np.roll(flipped, shift, axis=0)[..., 3] * (0.6 + 0.4 * np.sin(c.Y * 3.1) ** 2)
    c.paint(np.where(c.Y > 250, refl, 0), INK, 0.22)
    # title, calligraphic, with the seal
    c.paint(c.text_mask("墨舟", KAI, 46, 34, 42), INK, 0.92)
    seal(c, 140, 50, 22)
    c.paint(c.text_mask("以墨为海  以字为舟", KAI, 13, 37, 100), INK_SOFT, 0.85)
    c.paint(c.text_mask("QUILLNEST", SERIF, 9, 38, 124, spacing=2.6), SLATE, 0.8)
    paper_grain(c, 12)
    return c.image()


def skin_b(scale=1):
    c = Canvas(450, 340, scale=scale)
    c.px[..., :3] = vgradient(c, 0, 340, hexrgb("EEF1F2"), PAPER)
    c.px[..., 3] = 1.0
    # distant ridges low on the right, quiet enough to sit behind panels
    layer = Canvas(450, 340, scale=scale)
    layer.px[...] = 0
    mountains(layer, [
        (268, 58, hexrgb("B3C1CB"), 30, 0.55),
        (300, 40, hexrgb("8DA1B1"), 20, 0.55),
        (326, 24, hexrgb("61778A"), 12, 0.5),
    ], 23)
    fade = np.clip((layer.X - 40) / 220.0, 0, 1) ** 1.5
    layer.px *= fade[..., None]
    c.px = layer.px + c.px * (1 - layer.px[..., 3:4])
    glow = np.exp(-((c.X - 400) ** 2 + (c.Y - 60) ** 2) / (2 * 70.0 ** 2))
    c.paint(glow, hexrgb("F7EEE4"), 0.6)
    # a thin ink wash stroke along the top, like the edge of a scroll
    c.paint(np.exp(-((c.Y - 2) / 3.0) ** 2), INK, 0.06)
    boat(c, 392, 322, 26, colour=INK_SOFT, alpha=0.55)
    paper_grain(c, 24)
    return c.image()


# ---------------------------------------------------------------- emblem and logo

def emblem(c, x, y, size, background=True):
    """The product mark: a round ink seal with a pale moon and a boat on the water."""
    cx, cy, r = x + size / 2, y + size / 2, size / 2
    disc = circle(c, cx, cy, r * 0.96)
    if background:
        c.fill(disc + 0.6 * size / 48, INK, 0.25)  # soft contact shadow
        c.paint(c.cover(disc), vgradient(c, y, y + size, hexrgb("3E5A72"), hexrgb("1E2A38")))
    inside = c.cover(disc)
    moon = circle(c, cx + r * 0.28, cy - r * 0.22, r * 0.30)
    c.paint(c.cover(moon) * inside, hexrgb("F3E6D2"), 0.95)
    water_y = cy + r * 0.30
    for k, (off, w) in enumerate([(0.0, 0.06), (0.17, 0.045), (0.32, 0.035)]):
        yy = water_y + off * r
        span = r * (0.80 - 0.2 * k)
        c.paint(c.cover(segment(c, cx - span, yy, cx + span, yy, w * r)) * inside, SLATE_LIGHT, 0.8 - 0.2 * k)
    boat_layer = Canvas(c.w, c.h, scale=c.k)
    boat(boat_layer, cx - r * 0.12, water_y - r * 0.04, r * 1.05, figure=size >= 40, colour=PAPER)
    c.paint(boat_layer.px[..., 3] * inside, PAPER, 0.97)
    c.fill(ring(c, cx, cy, r * 0.96 - 0.5, 0.8), WHITE, 0.18)


def logo(scale=1):
    c = Canvas(230, 60, scale=scale)
    emblem(c, 3, 4, 52)
    c.paint(c.text_mask("墨舟", KAI, 36, 64, 10), INK, 0.95)
    c.fill(segment(c, 145, 14, 145, 47, 0.8), SLATE, 0.45)
    c.paint(c.text_mask("Quillnest", SERIF, 15.5, 153, 15), INK_SOFT, 0.95)
    c.paint(c.text_mask("写作之舟", KAI, 12, 154, 36, spacing=3.2), SLATE, 0.9)
    return c.image()


# ---------------------------------------------------------------- icons

def folder_icon(scale=1, size=32):
    c = Canvas(size, size, scale=scale)
    s = size / 32.0
    c.fill(box(c, 2 * s, 6 * s, 12 * s, 6 * s, 1.6 * s), hexrgb("5E7F97"))
    back = box(c, 2 * s, 8 * s, 28 * s, 19 * s, 2.0 * s)
    c.paint(c.cover(back), vgradient(c, 8 * s, 27 * s, hexrgb("5E7F97"), hexrgb("3F5C73")))
    c.fill(box(c, 5 * s, 10.5 * s, 22 * s, 12 * s, 1 * s), PAPER, 0.95)
    c.fill(segment(c, 8 * s, 14 * s, 22 * s, 14 * s, 0.9 * s), SLATE, 0.35)
    c.fill(segment(c, 8 * s, 17 * s, 19 * s, 17 * s, 0.9 * s), SLATE, 0.3)
    front = box(c, 2 * s, 13.5 * s, 28 * s, 14.5 * s, 2.0 * s)
    c.paint(c.cover(front), vgradient(c, 13 * s, 28 * s, hexrgb("86A5BA"), hexrgb("5A7C94")))
    c.fill(segment(c, 3.5 * s, 14.6 * s, 28.5 * s, 14.6 * s, 0.7 * s), WHITE, 0.45)
    return c.image()


def completion_icon(scale=1):
    c = Canvas(96, 96, scale=scale)
    c.fill(circle(c, 48, 50, 43), INK, 0.12)  # shadow
    disc = circle(c, 48, 47, 42)
    c.paint(c.cover(disc), vgradient(c, 5, 89, hexrgb("5E8FA8"), hexrgb("2B4A62")))
    c.fill(ring(c, 48, 47, 36, 1.2), WHITE, 0.35)
    # gloss on the upper half
    gloss = intersect(circle(c, 48, 47, 40.5), circle(c, 48, 14, 44))
    c.paint(c.cover(gloss) * np.clip((60 - c.Y) / 60, 0, 1), WHITE, 0.22)
    c.fill(polyline(c, [(29, 48), (42, 61), (67, 34)], 7.5), WHITE, 0.97)
    # a small seal-red dot, the mark of a finished manuscript
    c.fill(circle(c, 78, 80, 9), SEAL, 0.95)
    c.fill(circle(c, 78, 80, 9) + 2.2, PAPER, 0.0)
    c.fill(ring(c, 78, 80, 6.2, 1.2), PAPER, 0.8)
    return c.image()


def check_mark(scale=1):
    c = Canvas(20, 20, scale=scale)
    c.fill(polyline(c, [(4.2, 10.2), (8.2, 14.2), (15.8, 5.6)], 2.3), INK_SOFT, 0.95)
    return c.image()


def message_box_icons(scale=1):
    c = Canvas(200, 40, scale=scale)

    def disc(x, top, bottom):
        d = circle(c, x + 20, 20, 17)
        c.fill(circle(c, x + 20, 21, 17.5), INK, 0.14)
        c.paint(c.cover(d), vgradient(c, 3, 37, top, bottom))
        c.fill(ring(c, x + 20, 20, 15.2, 0.8), WHITE, 0.25)

    # stop: seal red disc with a white cross
    disc(0, hexrgb("C45C4B"), hexrgb("9A3A2E"))
    c.fill(union(segment(c, 13.5, 13.5, 26.5, 26.5, 3.6), segment(c, 26.5, 13.5, 13.5, 26.5, 3.6)), WHITE, 0.97)
    # exclamation: ochre rounded triangle
    x = 40
    d = rounded_triangle(c, [(x + 20, 6.5), (x + 35, 32.5), (x + 5, 32.5)], 2.2)
    c.fill(d - 0.8, INK, 0.12)
    c.paint(c.cover(d), vgradient(c, 4, 36, hexrgb("D9AE55"), hexrgb("B07E26")))
    c.fill(segment(c, x + 20, 14, x + 20, 24, 3.4), WHITE, 0.97)
    c.fill(circle(c, x + 20, 29.5, 2.0), WHITE, 0.97)
    # question: slate blue disc with "?"
    disc(80, hexrgb("6A93AD"), hexrgb("39607C"))
    q = c.text_mask("?", SANS_BOLD, 24, 80 + 13.3, 9)
    c.paint(q, WHITE, 0.97)
    # information: teal disc with "i"
    disc(120, hexrgb("5A9AA2"), hexrgb("2E6A73"))
    c.fill(circle(c, 140, 12.5, 2.3), WHITE, 0.97)
    c.fill(segment(c, 140, 18, 140, 28.5, 3.6), WHITE, 0.97)
    # the product's own: the emblem
    emblem(c, 162, 2, 36)
    return c.image()


def message_box_background(scale=1):
    """Bands of the message box: header (rows 0-96), body (rows 76-96, mirrored
    when drawn) and footer (rows 129-159) with its separator line, in 96-dpi
    rows. At a larger scale a pixel row takes the band of the 96-dpi row it lies
    in and the gradients run on smoothly."""
    rows = np.zeros((math.ceil(160 * scale), 4))
    for r in range(rows.shape[0]):
        band = math.floor((r + 0.5) / scale)  # the 96-dpi row
        y = max((r + 0.5) / scale - 0.5, 0.0)  # where in it, continuously
        if band < 97:
            t = min(y, 96.0) / 96.0
            rgb = np.array(hexrgb("FBFAF6")) * (1 - t) + np.array(hexrgb("F5F3EC")) * t
            a = 0.93
        elif band < 129:
            rgb, a = np.array(hexrgb("F5F3EC")), 0.93
        else:
            t = (min(max(y, 129.0), 159.0) - 129) / 30.0
            rgb = np.array(hexrgb("EAE6DC")) * (1 - t) + np.array(hexrgb("E2DDD1")) * t
            a = 0.95
            if band == 129:
                rgb, a = np.array(hexrgb("C9C2B3")), 0.95
            elif band == 130:
                rgb, a = np.array(hexrgb("FFFFFF")), 0.9
        rows[r, :3], rows[r, 3] = rgb, a
    out = np.repeat(rows[:, None, :], math.ceil(2 * scale), axis=1)
    out[..., :3] *= 1  # straight alpha
    return Image.fromarray(np.round(out * 255).astype(np.uint8), "RGBA")


# ---------------------------------------------------------------- sprites

def push_button(scale=1):
    """Three 13 x 28 cells (normal, hot, pressed) and a disabled one at x 42,
    drawn for nine-grid stretching with the centre (5, 5, 3, 15)."""
    c = Canvas(55, 28, scale=scale)
    looks = [  # top, bottom, border, border alpha
        (hexrgb("FFFFFF"), hexrgb("ECEAE3"), hexrgb("9AA7B2"), 0.95),
        (hexrgb("FFFFFF"), hexrgb("E3EBF1"), SLATE, 0.95),
        (hexrgb("DCE4EA"), hexrgb("EEF1F3"), hexrgb("3B5D75"), 1.0),
        (hexrgb("F4F3EF"), hexrgb("EDEBE6"), hexrgb("C4C8CC"), 0.9),
    ]
    for i, (top, bottom, border, border_alpha) in enumerate(looks):
        x = i * 14
        cell = np.where((c.X >= x) & (c.X < x + 13), 1.0, 0.0)
        outer = box(c, x + 0.5, 0.5, 12, 27, 4)
        c.paint(c.cover(outer) * cell, vgradient(c, 0, 28, top, bottom))
        c.paint(c.cover(np.abs(outer) - 0.5) * cell, border, border_alpha)
        # a light inner rim on top, or an inner shadow when pressed
        rim = np.abs(box(c, x + 1.5, 1.5, 10, 25, 3)) - 0.5
        if i == 2:
            c.paint(c.cover(rim) * cell * np.clip((8 - c.Y) / 8, 0, 1), INK, 0.18)
        else:
            c.paint(c.cover(rim) * cell * np.clip((14 - c.Y) / 14, 0, 1), WHITE, 0.9)
    return c.image()


def check_box_sprite(scale=1):
    c = Canvas(68, 17, scale=scale)
    for i in range(4):
        x = i * 17
        checked, hot = i >= 2, i % 2 == 1
        frame = box(c, x + 2, 2, 13, 13, 2.5)
        if checked:
            top, bottom = (hexrgb("6A93AD"), hexrgb("3E6580")) if hot else (hexrgb("5B829C"), hexrgb("34566F"))
            c.paint(c.cover(frame), vgradient(c, 2, 15, top, bottom))
            c.fill(np.abs(frame) - 0.5, hexrgb("2C4A60"), 0.9)
            c.fill(polyline(c, [(x + 5.0, 8.6), (x + 7.6, 11.2), (x + 12.2, 5.8)], 1.9), WHITE, 0.98)
        else:
            top, bottom = (hexrgb("FFFFFF"), hexrgb("E6EEF3")) if hot else (hexrgb("FFFFFF"), hexrgb("EFEDE7"))
            c.paint(c.cover(frame), vgradient(c, 2, 15, top, bottom))
            c.fill(np.abs(frame) - 0.5, SLATE if hot else hexrgb("8E9BA6"), 0.95)
    return c.image()


def caption_buttons(scale=1):
    """729 x 20: per button type three cells (normal, hot, pressed), 19 high
    from y 2; close cells 39 wide at x 0, 40, 80, the others 28 wide from 120
    on, one empty column between cells."""
    c = Canvas(729, 20, scale=scale)
    cells = [(0, 39), (40, 39), (80, 39)]
    x = 120
    for _ in range(7 * 3):
        cells.append((x, 28))
        x += 29
    # the sheet ends at row 19: the visible cell is rows 2 to 19
    top, height = 2, 18
    glyphs = ["close", "maximise", "restore", "minimise", "menu", "pin", "help", "skin"]
    for index, (x, w) in enumerate(cells):
        kind = glyphs[0] if index < 3 else glyphs[1 + (index - 3) // 3]
        state = index % 3
        cell = np.where((c.X >= x) & (c.X < x + w) & (c.Y >= top), 1.0, 0.0)
        area = box(c, x + 0.5, top + 0.5, w - 1, height - 1, 3.5)
        ink = INK_SOFT
        if state == 1:
            if kind == "close":
                c.paint(c.cover(area) * cell, vgradient(c, top, top + height, hexrgb("C8604F"), hexrgb("A9473A")), 0.95)
                ink = WHITE
            else:
                c.paint(c.cover(area) * cell, WHITE, 0.6)
                c.paint(c.cover(np.abs(area) - 0.5) * cell, SLATE, 0.35)
                ink = INK
        elif state == 2:
            if kind == "close":
                c.paint(c.cover(area) * cell, hexrgb("8E3A2F"), 0.97)
                ink = WHITE
            else:
                c.paint(c.cover(area) * cell, SLATE, 0.30)
                c.paint(c.cover(np.abs(area) - 0.5) * cell, hexrgb("3B5D75"), 0.5)
                ink = INK
        gx, gy = x + w / 2, top + height / 2
        alpha = 0.85 if state == 0 else 1.0
        sw = 1.4
        if kind == "close":
            d = union(segment(c, gx - 4, gy - 4, gx + 4, gy + 4, sw + 0.2), segment(c, gx + 4, gy - 4, gx - 4, gy + 4, sw + 0.2))
        elif kind == "maximise":
            d = np.abs(box(c, gx - 4.5, gy - 4, 9, 8, 1)) - sw / 2
            d = union(d, segment(c, gx - 4.5, gy - 3.4, gx + 4.5, gy - 3.4, sw))
        elif kind == "restore":
            back = np.abs(box(c, gx - 2.5, gy - 5, 7.5, 6.5, 1)) - sw / 2
            front = box(c, gx - 5, gy - 2.2, 7.5, 6.8, 1)
            d = union(subtract(back, front - 1.0), np.abs(front) - sw / 2)
        elif kind == "minimise":
            d = segment(c, gx - 4.5, gy + 2.5, gx + 4.5, gy + 2.5, sw + 0.2)
        elif kind == "menu":
            d = union(*(segment(c, gx - 4.5, gy + dy, gx + 4.5, gy + dy, sw) for dy in (-3.5, 0, 3.5)))
        elif kind == "pin":
            d = union(box(c, gx - 3, gy - 5, 6, 5.5, 1.2), segment(c, gx - 5, gy + 0.6, gx + 5, gy + 0.6, sw),
                      segment(c, gx, gy + 0.6, gx, gy + 5, sw))
        elif kind == "help":
            d = None
            m = c.text_mask("?", SANS_BOLD, 11.5, gx - 3.3, gy - 5.6)
            c.paint(m * cell, ink, alpha)
        else:  # skin: a small diamond-shaped ink drop
            d = np.abs(np.abs(c.X - gx) + np.abs(c.Y - gy) - 4.8) - sw / 2
        if d is not None:
            c.paint(c.cover(d) * cell, ink, alpha)
    return c.image()


# ---------------------------------------------------------------- program icon

def program_icon(size):
    c = Canvas(size, size)
    r = size * 0.2
    tile = box(c, size * 0.03, size * 0.03, size * 0.94, size * 0.94, r)
    c.paint(c.cover(tile), vgradient(c, 0, size, hexrgb("3F5C74"), hexrgb("1C2734")))
    moon = circle(c, size * 0.64, size * 0.36, size * 0.15)
    c.paint(c.cover(intersect(moon, tile)), hexrgb("F3E6D2"), 0.95)
    water = size * 0.66
    for k, (off, w) in enumerate([(0.0, 0.035), (0.09, 0.027), (0.17, 0.02)]):
        span = size * (0.33 - 0.08 * k)
        c.fill(segment(c, size / 2 - span, water + off * size, size / 2 + span, water + off * size, max(w * size, 0.9)),
               SLATE_LIGHT, 0.85 - 0.2 * k)
    boat(c, size * 0.45, water - size * 0.02, size * 0.58, figure=size >= 32, colour=PAPER)
    if size >= 48:
        c.fill(np.abs(tile) - size * 0.006, WHITE, 0.15)
    return c.image()


# ---------------------------------------------------------------- output

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def filtered_rows(raw, bpp, kind):
    """The scanlines of raw (rows x bytes) behind PNG filter kind 0-4, or, for
    "adaptive", each row behind the filter whose bytes, read as signed, sum
    smallest in magnitude. Every row starts with its filter byte."""
    r = raw.astype(np.int16)
    up = np.zeros_like(r)
    up[1:] = r[:-1]
    left = np.zeros_like(r)
    left[:, bpp:] = r[:, :-bpp]
    up_left = np.zeros_like(r)
    up_left[1:, bpp:] = r[:-1, :-bpp]
    p = left + up - up_left
    pa, pb, pc = np.abs(p - left), np.abs(p - up), np.abs(p - up_left)
    paeth = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, up, up_left))
    rows = np.stack([r, r - left, r - up, r - ((left + up) >> 1), r - paeth]) & 0xFF
    if kind == "adaptive":
        cost = np.where(rows < 128, rows, 256 - rows).sum(axis=2)
        choice = np.argmin(cost, axis=0)
    else:
        choice = np.full(raw.shape[0], kind)
    picked = rows[choice, np.arange(raw.shape[0])].astype(np.uint8)
    return np.concatenate([choice.astype(np.uint8)[:, None], picked], axis=1).tobytes()


def deflate(data):
    """The smallest zlib stream for data: zopfli's, which zlib's best level
    never beats by more than a few bytes but is kept when it does."""
    streams = []
    for strategy in (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED):
        compressor = zlib.compressobj(9, zlib.DEFLATED, 15, 9, strategy)
        streams.append(compressor.compress(data) + compressor.flush())
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "rows")
        with open(path, "wb") as f:
            f.write(data)
        subprocess.run(["zopfli", "--zlib", "--i25", path], check=True)
        with open(path + ".zlib", "rb") as f:
            streams.append(f.read())
    return min(streams, key=len)


def png_bytes(image):
    """A PNG of the image in the smallest colour type that holds its pixels
    exactly (grey or colour, with alpha only where a pixel is not opaque), 8
    bits a sample, with the row filters that compress best. Palette forms are
    not written: they saved next to nothing on this artwork. The file is
    decoded again and compared with the image before it is answered."""
    a = np.asarray(image.convert("RGBA"), np.uint8)
    h, w, _ = a.shape
    opaque = bool((a[..., 3] == 255).all())
    grey = bool(((a[..., 0] == a[..., 1]) & (a[..., 1] == a[..., 2])).all())
    colour_type, channels = {(True, True): (0, [0]), (False, True): (2, [0, 1, 2]),
                             (True, False): (4, [0, 3]), (False, False): (6, [0, 1, 2, 3])}[(grey, opaque)]
    raw = np.ascontiguousarray(a[..., channels]).reshape(h, w * len(channels))
    candidates = [filtered_rows(raw, len(channels), kind) for kind in (0, 1, 2, 3, 4, "adaptive")]
    # zlib ranks the filter choices; zopfli, slow, compresses the best two.
    candidates.sort(key=lambda rows: len(zlib.compress(rows, 9)))
    idat = min((deflate(rows) for rows in candidates[:2]), key=len)
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0)) +
            png_chunk(b"IDAT", idat) + png_chunk(b"IEND", b""))
    decoded = np.asarray(Image.open(io.BytesIO(data)).convert("RGBA"), np.uint8)
    assert np.array_equal(decoded, a), "the PNG written does not decode to the image drawn"
    return data


def ico_bytes(frames):
    """An icon file whose entries are all PNG files, as every Windows version
    since Vista (and Wine) reads them: a third of the size of 32-bit DIB
    entries with their AND masks."""
    blobs = [png_bytes(image) for image in frames]
    out = struct.pack("<HHH", 0, 1, len(frames))
    offset = 6 + 16 * len(frames)
    for image, blob in zip(frames, blobs):
        w, h = image.size
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def ico_frames(data):
    """The entries of an icon file as RGBA images, in file order: PNG entries
    and 32-bit DIB entries (whose alpha channel makes the AND mask moot)."""
    count = struct.unpack_from("<HHH", data)[2]
    frames = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
        blob = data[offset:offset + size]
        if blob.startswith(b"\x89PNG"):
            frames.append(Image.open(io.BytesIO(blob)).convert("RGBA"))
            continue
        header, w, h2, _, bits = struct.unpack_from("<IiiHH", blob)
        assert bits == 32, "only 32-bit DIB entries are read"
        h = h2 // 2
        bgra = np.frombuffer(blob, np.uint8, w * h * 4, header).reshape(h, w, 4)[::-1]
        frames.append(Image.fromarray(np.ascontiguousarray(bgra[..., [2, 1, 0, 3]]), "RGBA"))
    return frames


def contact_sheet(images_dir, out_path):
    """Every embedded image on one sheet, small ones enlarged, with labels."""
    entries = [
        ("skin-a.png", "skin image A 450x340", 1), ("skin-b.png", "skin image B 450x340", 1),
        ("logo.png", "logo 230x60", 2), ("caption-buttons.ihdr", "caption-button sprite 729x20 (x2)", 2),
        ("push-button.png", "push-button skin 55x28 (x4)", 4), ("check-box.ihdr", "check-box sprite 68x17 (x4)", 4),
        ("check-mark.png", "check mark 20x20 (x4)", 4), ("folder-icon.png", "folder icon 32x32 (x3)", 3),
        ("completion-icon.png", "completion icon 96x96", 1), ("message-box-icons.png", "message-box icons 200x40 (x2)", 2),
        ("message-box-background.png", "message-box background 2x160 (x2, 6x wider)", 2),
    ]
    font = ImageFont.truetype(SERIF, 14)
    sheet = Image.new("RGBA", (1520, 2000), (250, 250, 248, 255))
    draw = ImageDraw.Draw(sheet)

    def load(name):
        data = open(os.path.join(images_dir, name), "rb").read()
        if name.endswith(".ihdr"):
            data = b"\x89PNG\r\n\x1a\n" + data
        return Image.open(io.BytesIO(data)).convert("RGBA")

    def checker(w, h):
        tile = Image.new("RGBA", (w, h), (255, 255, 255, 255))
        d = ImageDraw.Draw(tile)
        for yy in range(0, h, 8):
            for xx in range(0, w, 8):
                if (xx // 8 + yy // 8) % 2:
                    d.rectangle([xx, yy, xx + 7, yy + 7], fill=(226, 226, 226, 255))
        return tile

    # flow layout: left to right, a new row when the next image does not fit
    placed = []
    x, y, row_height = 20, 34, 0
    tiles = []
    for name, label, scale in entries:
        image = load(name)
        wide = 6 if name == "message-box-background.png" else 1
        tiles.append((image.resize((image.width * scale * wide, image.height * scale), Image.NEAREST), label))
    icon = Image.open(os.path.join(os.path.dirname(images_dir), "icon", "quillnest.ico"))
    for size in (256, 48, 32, 16):
        icon.size = (size, size)
        tiles.append((icon.convert("RGBA").copy(), f"program icon {size}x{size}"))
    label_width = lambda text: draw.textbbox((0, 0), text, font=font)[2]
    for image, label in tiles:
        width = max(image.width, label_width(label))
        if x + width > sheet.width - 20:
            x, y, row_height = 20, y + row_height + 44, 0
        placed.append((image, label, x, y))
        x += width + 28
        row_height = max(row_height, image.height)
    sheet = sheet.crop((0, 0, sheet.width, y + row_height + 20))
    draw = ImageDraw.Draw(sheet)
    for image, label, x, y in placed:
        sheet.alpha_composite(checker(image.width, image.height), (x, y))
        sheet.alpha_composite(image, (x, y))
        draw.text((x, y - 22), label, font=font, fill=(60, 60, 60, 255))
    sheet.convert("RGB").save(out_path, optimize=True)


def scaled_name(name, scale):
    """The file of one image's version for a display scale: "logo.png" at 1,
    "logo@1.5x.png" and "logo@2x.png" at the others."""
    if scale == 1:
        return name
    stem, dot, extension = name.rpartition(".")
    return f"{stem}@{scale:g}x{dot}{extension}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--only", help="draw one image by file name")
    parser.add_argument("--scale", type=float, choices=SCALES, help="draw the images of one display scale only")
    parser.add_argument("--reencode", action="store_true", help="write the committed images again, same pixels")
    args = parser.parse_args()
    images = os.path.join(args.root, "resources", "images")
    os.makedirs(images, exist_ok=True)
    if args.reencode:
        for name in sorted(os.listdir(images)):
            path = os.path.join(images, name)
            with open(path, "rb") as f:
                data = f.read()
            stored_from_ihdr = name.endswith(".ihdr")
            image = Image.open(io.BytesIO(b"\x89PNG\r\n\x1a\n" + data if stored_from_ihdr else data))
            data = png_bytes(image)
            with open(path, "wb") as f:
                f.write(data[8:] if stored_from_ihdr else data)
        icon = os.path.join(args.root, "resources", "icon", "quillnest.ico")
        with open(icon, "rb") as f:
            frames = ico_frames(f.read())
        data = ico_bytes(frames)
        for before, after in zip(frames, ico_frames(data)):
            assert np.array_equal(np.asarray(before), np.asarray(after)), "an icon entry changed its pixels"
        with open(icon, "wb") as f:
            f.write(data)
        return
    outputs = {
        "skin-a.png": skin_a, "skin-b.png": skin_b, "logo.png": logo, "folder-icon.png": folder_icon,
        "completion-icon.png": completion_icon, "message-box-icons.png": message_box_icons,
        "message-box-background.png": message_box_background, "push-button.png": push_button,
        "check-mark.png": check_mark, "caption-buttons.ihdr": caption_buttons, "check-box.ihdr": check_box_sprite,
    }
    for name, draw in outputs.items():
        if args.only and args.only != name:
            continue
        for scale in SCALES:
            if args.scale and args.scale != scale:
                continue
            data = png_bytes(draw(scale))
            if name.endswith(".ihdr"):
                data = data[8:]  # stored from the IHDR chunk on
            with open(os.path.join(images, scaled_name(name, scale)), "wb") as f:
                f.write(data)
    if not args.only or args.only == "quillnest.ico":
        sizes = [256, 128, 64, 48, 32, 24, 16]
        frames = [program_icon(s) for s in sizes]
        with open(os.path.join(args.root, "resources", "icon", "quillnest.ico"), "wb") as f:
            f.write(ico_bytes(frames))
    if not args.only:
        os.makedirs(os.path.join(args.root, "docs"), exist_ok=True)
        contact_sheet(images, os.path.join(args.root, "docs", "artwork.png"))


if __name__ == "__main__":
    main()
