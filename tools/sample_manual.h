/*
 * Keeps two whole text files as constants, ready to be written out byte for byte. Both are string
 * views over raw literals, which live as long as the program, so a view can be copied and kept
 * freely. Being inline, each constant has one definition however many sources include the header.
 * There is no logic here, but the wording describes prompts, keys, limits and default names that
 * are set in the menus and dialogs, so a change of behaviour there usually needs a change of text
 * here.
 */
#pragma once
// The texts make_sample writes into the sample folder: the marker file the
// program looks for at start-up, and the manual its menu points to.

#include <string_view>

namespace molvex {

// The text begins right after the opening parenthesis, so the file has no blank first line, and
// the line break before the closing parenthesis ends its last line. Inside a raw literal quotes
// need no escapes, but a closing parenthesis directly followed by a double quote would end the
// text early. The marker's name and the start-up message are quoted in the wording, so they have
// to change together with the program's own.
inline constexpr std::string_view kDriverMarkerText =
    R"(SVGA256.BGI -- a marker file for MOLVEX

MOLVEX looks for a file of this name in the folder it is started in and will
not start without it ("MOLVEX requires the file SVGA256.BGI to operate").
The file is never read: MOLVEX draws all of its graphics itself, in a window
when there is a display and off-screen when there is none. Keep this file in
every folder you run MOLVEX in; its contents do not matter.
)";

// Limits stated here are those the dialogs enforce: a Z-Scale of 3 becomes 2, and a repeat scale
// of 10 becomes 30, unless the pattern's maximum is lower, in which case that maximum wins. Two
// sets of defaults must be kept apart: a run starts with TORUS.BMP and PT1.BMP, while Enter at the
// name prompts gives MOLVEX.BMP and RURADIZU.BMP. Likewise a run starts with SYMM, but an unlisted
// key in the symmetry dialog selects LTR. The single backslash in the Ctrl-Break line is right as
// it stands, since raw literals do not treat it as an escape.
inline constexpr std::string_view kManualText = R"(MOLVEX v2.0 -- MOLVEX AutoStereogram
=====================================

MOLVEX makes autostereograms: single pictures built from a repeating pattern
in which a viewer who looks "through" the screen sees a hidden shape in 3D.

You give it a depth image (a bitmap whose colour numbers are depths: 0 is the
background, higher numbers stand out further), a pattern image (a small
bitmap whose rows are repeated across the picture) and four effect settings.
It builds the stereogram row by row on the screen while it writes it to a
file, and then lets you recolour it from the keyboard.

This folder holds a ready set of files:

  TORUS.BMP    640x480 depth image of a doughnut (the default input)
  PT1.BMP      128x128 colourful pattern (the default pattern)
  MOL1.MAP     a colour map that suits PT1.BMP (the default colour map)
  SVGA256.BGI  a marker file MOLVEX looks for at start-up (never read)
  MOLVEX.DOC   this manual

Your first stereogram
---------------------
Start MOLVEX in this folder. Press H, then Enter to accept the suggested
video mode. The doughnut is drawn first, then the stereogram is built over
it from the bottom up. At the beep, press O to see it in the pattern's own
colours (or 0..8 or M, see below), then any other key, such as Space, to
finish. The picture is now in HIDDEN.BMP, with the colours you chose.

The main menu
-------------
Every command is one key; lower case works as well.

  H   Hide: show the input, build the stereogram from the input and the
      pattern, and write it to the output file.
  C   Change a file setting: then I (input), P (pattern), O (output) or
      C (colour map), and type a file name. Enter alone takes the default
      name shown. A name that names no file becomes NUL, which the menu
      marks with "-->Need to Generate/Change". The output name NUL shows
      the stereogram without writing it.
  D   Display a file on screen: I, P or O shows that bitmap (O only after
      a hide in this run); C shows the colour map as a 16 x 16 chart.
  I   Information about a file: the bitmap headers with a verdict on each
      value, and the palette; for C the colour map's values.
  G   Generate standard files:
        I  a depth image MOLVEX.BMP the size of the chosen video mode, from
           a built-in shape: (D)oughnut, (S)phere, (P)yramid, (W)aves,
           (C)olumns, (M)essage (type a short text) or (T)est Pattern.
           It becomes the input.
        P  a random 100 x 100 pattern RURADIZU.BMP. It becomes the pattern.
        O  the same as H.
        C  a random colour map MOLVEX.MAP, shown as a chart. It becomes the
           colour map.
  Z   Z-Scale multiplier, 0 to 2: how deep the hidden shape looks. 1 keeps
      the depths of the file, 2 doubles them, 0 makes everything flat.
  R   Repeat scale, from 30 up to the pattern's width, in pixels: the width
      at which the pattern repeats. Larger looks further away.
  S   Symmetry: (L)eft to right, (S)ymmetric (from the centre outwards) or
      (R)ight to left: the direction in which the picture is built.
  T   Type of hide: (N)ormal (the shape stands out) or (I)nverted (the
      shape sinks in).
  Q   Quit. Escape and Ctrl-C quit as well.

The menu also shows the current settings and the free disk space.

Video modes
-----------
Every command that draws first asks for one of seven 256-colour modes:
320x200, 640x400, 640x480, 800x600, 1024x768, 640x350 and 1280x1024. The
default (taken with Enter) is the smallest mode that holds the current
picture. A depth image generated with G then I takes the size of the mode.
The window shows the picture enlarged to fit the desktop.

Recolouring keys (after the beep)
---------------------------------
When a picture is finished it stays on the screen and MOLVEX beeps. Then:

  0..8  a random palette; the digit sets how random: 0 gives smooth
        shades, 8 gives every colour a fresh random value
  M     the colour map (MOL1.MAP, or the one set with C then C)
  O     the original palette of the file (after a hide: the pattern's)
  P     palette map: a grid of all 256 colours, and one colour at a time
        walked through random shades; U and D choose the next or previous
        colour, Q ends the map (its changes are for the screen only)

Any other key ends the recolouring. The colours on the screen at that point
(from the last 0..8, M or O) are stored as the palette of the file just made.
Escape while a picture is being drawn stops the drawing; a stopped hide
keeps the rows built so far in a valid, shorter picture.

How to view a stereogram
------------------------
Sit straight in front of the picture and let your eyes relax as if you were
looking at something far behind the screen, through the glass. The pattern
doubles; let it drift until neighbouring copies fall on top of each other.
The two small marks near the top help: look beyond the screen until you see
three marks instead of four, hold that, and the hidden shape appears in
depth. It takes some people a while the first time; stay relaxed and keep
looking. Moving a little closer or further away can help. Once the shape
appears, you can look around the picture without losing it.

The marks are drawn on the screen only; they are not part of the file.

Files
-----
  Bitmaps read   Windows bitmap files (.BMP) of 1, 4 or 8 bits per pixel,
                 uncompressed or RLE8 compressed, up to 4096 pixels wide.
                 The colour numbers of a depth image are its depths.
  Bitmaps made   8-bit uncompressed bitmaps with a 256-colour palette:
                 the stereogram (HIDDEN.BMP unless changed), MOLVEX.BMP and
                 RURADIZU.BMP. A generated file replaces one of the same name
                 without asking.
  Colour maps    text files (.MAP) of up to 256 lines, each the red, green
                 and blue of one colour as numbers 0..255, separated by
                 spaces; MOLVEX.MAP is made by G then C.

File names are up to 12 characters (8.3) and are looked for in the current
folder, in any case. Nothing is saved between runs: every run starts with
TORUS.BMP, PT1.BMP, HIDDEN.BMP and MOL1.MAP, Z-Scale 1, the pattern's width
as the repeat scale, SYMM and NORMAL.

When something goes wrong
-------------------------
A file that cannot be read or written ends MOLVEX with a line such as
"Runtime error 2 at ..." naming the step and the file; the number is the
error code (2 file not found, 3 path not found, 5 access denied, 100 a file
too short, 101 a failed write, for example a full disk, 106 not a number).
Files that MOLVEX cannot use (for example 24-bit or top-down bitmaps) are
refused with a message before anything is drawn.
Ctrl-Break (or Ctrl-\ in the terminal, or closing the window) ends MOLVEX
at once.
)";

}  // namespace molvex
