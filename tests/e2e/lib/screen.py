#!/usr/bin/env python3
"""Reads a terminal screen captured with `tmux capture-pane -e -p` into cells with
the colours the terminal shows, in the 16 text colours of the console (0 black,
1 blue, ... 9 light blue, 11 light cyan, 14 yellow, 15 white).

  screen.py check CAPTURE SPEC...
      Each SPEC is ROW:COL:COLOUR:TEXT (1-based row and column; COLOUR a console
      colour number, or * for any): TEXT must stand there, every character in that
      foreground colour on a black background. TEXT may hold colons. A SPEC of
      ROW:COL:COLOUR:~REGEX matches REGEX at that place instead (the colour is
      checked over the matched characters).
  screen.py exact CAPTURE SPEC...
      As check, and every cell no SPEC covers, on every row and column the
      terminal has, must be a blank on black: the screen shows nothing else.
  screen.py text CAPTURE          prints the plain rows
"""

import re
import sys

# The order of the terminal's eight colours, given as console colours.
ANSI_TO_CONSOLE = [0, 4, 2, 6, 1, 5, 3, 7]
DEFAULT_FOREGROUND = 7
DEFAULT_BACKGROUND = 0

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;?]*[A-Za-z]|\][^\x07]*\x07|[()][A-Z0-9])")


class Cell:
    def __init__(self, char, foreground, background, blink):
        self.char, self.foreground, self.background, self.blink = char, foreground, background, blink


def colour_from_256(n):
    if n < 8:
        return ANSI_TO_CONSOLE[n]
    if n < 16:
        return ANSI_TO_CONSOLE[n - 8] + 8
    return None  # beyond the 16 text colours


def apply_sgr(state, params):
    codes = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg=None, bg=None, bold=False, blink=False)
        elif c == 1:
            state["bold"] = True
        elif c == 22:
            state["bold"] = False
        elif c in (5, 6):
            state["blink"] = True
        elif c == 25:
            state["blink"] = False
        elif 30 <= c <= 37:
            state["fg"] = ("ansi", c - 30)
        elif 90 <= c <= 97:
            state["fg"] = ("bright", c - 90)
        elif 40 <= c <= 47:
            state["bg"] = ANSI_TO_CONSOLE[c - 40]
        elif 100 <= c <= 107:
            state["bg"] = ANSI_TO_CONSOLE[c - 100] + 8
        elif c == 39:
            state["fg"] = None
        elif c == 49:
            state["bg"] = None
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            value = colour_from_256(codes[i + 2])
            if c == 38:
                state["fg"] = ("console", value)
            else:
                state["bg"] = value
            i += 2
        elif c in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
            i += 4  # true colour: not one of the text colours
            if c == 38:
                state["fg"] = ("console", None)
            else:
                state["bg"] = None
        i += 1


def foreground_of(state):
    fg = state["fg"]
    if fg is None:
        return DEFAULT_FOREGROUND + (8 if state["bold"] else 0)
    kind, value = fg
    if kind == "ansi":
        # A bold dark colour is how 8-colour terminals show the light ones.
        return ANSI_TO_CONSOLE[value] + (8 if state["bold"] else 0)
    if kind == "bright":
        return ANSI_TO_CONSOLE[value] + 8
    return value


def parse(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    rows = []
    state = dict(fg=None, bg=None, bold=False, blink=False)
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()  # the end of the last row
    for line in lines:
        cells = []
        pos = 0
        while pos < len(line):
            match = SGR.match(line, pos)
            if match:
                apply_sgr(state, match.group(1))
                pos = match.end()
                continue
            other = OTHER_ESCAPE.match(line, pos)
            if other:
                pos = other.end()
                continue
            bg = state["bg"] if state["bg"] is not None else DEFAULT_BACKGROUND
            cells.append(Cell(line[pos], foreground_of(state), bg, state["blink"]))
            pos += 1
        rows.append(cells)
    while len(rows) < 25:
        rows.append([])
    return rows


def row_text(row):
    return "".join(cell.char for cell in row).ljust(80)


def spec_span(rows, spec):
    """The cells a SPEC stands for: its row and its first and last column, 1-based."""
    row_s, col_s, _, expected = spec.split(":", 3)
    row, col = int(row_s), int(col_s)
    if expected.startswith("~"):
        match = re.match(expected[1:], row_text(rows[row - 1])[col - 1:])
        length = match.end() if match else 0
    else:
        length = len(expected)
    return row, col, col + length - 1


def check_rest_blank(rows, specs):
    covered = set()
    for spec in specs:
        row, first, last = spec_span(rows, spec)
        covered.update((row, col) for col in range(first, last + 1))
    for r, cells in enumerate(rows, 1):
        for c, cell in enumerate(cells, 1):
            if (r, c) in covered:
                continue
            if cell.char != " " or cell.background != 0:
                return f"row {r} col {c}: {cell.char!r} where the screen should be blank"
    return None


def check(rows, spec):
    row_s, col_s, colour_s, expected = spec.split(":", 3)
    row, col = int(row_s), int(col_s)
    text = row_text(rows[row - 1])
    at = text[col - 1:]
    if expected.startswith("~"):
        match = re.match(expected[1:], at)
        if not match:
            return f"row {row} col {col}: {at.rstrip()!r} does not match {expected[1:]!r}"
        length = match.end()
    else:
        if not at.startswith(expected):
            return (f"row {row} col {col}: expected {expected!r}, "
                    f"the screen shows {at[:len(expected)]!r}")
        length = len(expected)
    cells = rows[row - 1]
    for i in range(col - 1, col - 1 + length):
        cell = cells[i] if i < len(cells) else Cell(" ", DEFAULT_FOREGROUND, DEFAULT_BACKGROUND,
                                                     False)
        if colour_s != "*" and cell.char != " " and cell.foreground != int(colour_s):
            return (f"row {row} col {i + 1} {cell.char!r}: colour {cell.foreground}, "
                    f"expected {colour_s}")
        if cell.background != 0:
            return f"row {row} col {i + 1} {cell.char!r}: background {cell.background}, expected 0"
    return None


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("check", "exact", "text"):
        print(__doc__, file=sys.stderr)
        return 2
    rows = parse(sys.argv[2])
    if sys.argv[1] == "text":
        for row in rows:
            print(row_text(row).rstrip())
        return 0
    failures = [f for f in (check(rows, spec) for spec in sys.argv[3:]) if f]
    if sys.argv[1] == "exact" and not failures:
        failures = [f for f in [check_rest_blank(rows, sys.argv[3:])] if f]
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if failures:
        print("The screen was:", file=sys.stderr)
        for i, row in enumerate(rows, 1):
            print(f"{i:2} |{row_text(row).rstrip()}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
