#!/usr/bin/env python3
"""Pictures for the end-to-end tests: 8-bit bitmaps as MOLVEX writes them, X window
dumps as xwd writes them, and PNG files (standard library only).

  images.py compare-window XWD BMP [--marks REPEAT] [--screenshot PNG]
      Compares the picture shown in a window dump with the bitmap file, pixel by
      pixel at the window's whole-number scale, through the file's palette as the
      window shows a 6-bit palette. With --marks, the two guide marks (which are on
      the screen only) are masked out of the comparison and checked to be there.
      With --screenshot, writes the window's picture at one pixel per picture
      pixel as a PNG.
  images.py bmp-to-png BMP PNG
  images.py same-bmp A B        the two files hold the same bytes (reports where not)
"""

import argparse
import struct
import sys
import zlib


class Picture:
    """Palette indices, top row first, and a palette of (red, green, blue)."""

    def __init__(self, width, height, rows, palette):
        self.width, self.height, self.rows, self.palette = width, height, rows, palette


def read_bmp(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        raise ValueError(f"{path}: not a bitmap")
    off_bits = struct.unpack_from("<I", data, 10)[0]
    (info_size, width, height, _planes, bit_count,
     compression) = struct.unpack_from("<IiiHHI", data, 14)
    if bit_count != 8 or compression != 0 or height < 0:
        raise ValueError(f"{path}: not an 8-bit uncompressed bottom-up bitmap")
    palette = []
    for i in range(256):
        b, g, r, _ = data[14 + info_size + 4 * i:14 + info_size + 4 * i + 4]
        palette.append((r, g, b))
    stride = (width + 3) // 4 * 4
    rows = []
    for y in range(height):
        start = off_bits + (height - 1 - y) * stride
        row = data[start:start + width]
        if len(row) != width:
            raise ValueError(f"{path}: the file ends inside row {y}")
        rows.append(row)
    return Picture(width, height, rows, palette)


def read_xwd(path):
    """Returns (width, height, rows) with each row as bytes R G B R G B ..."""
    data = open(path, "rb").read()
    fields = struct.unpack_from(">25I", data, 0)
    (header_size, version, pixmap_format, depth, width, height, _xoffset, byte_order,
     _bitmap_unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual_class,
     red_mask, green_mask, blue_mask, _bits_per_rgb, _cmap_entries, ncolors) = fields[:20]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32) or depth < 24:
        raise ValueError(f"{path}: a {depth}-bit dump ({bits_per_pixel} bits per pixel, "
                         f"format {pixmap_format}) is not a true-colour dump")
    start = header_size + 12 * ncolors
    step = bits_per_pixel // 8
    masks = (red_mask, green_mask, blue_mask)
    # The usual layout lets whole rows be sliced apart, byte by byte.
    lsb_first = byte_order == 0
    places = []
    for mask in masks:
        shift = (mask & -mask).bit_length() - 1
        if mask >> shift != 0xFF or shift % 8:
            places = None
            break
        byte = shift // 8
        places.append(byte if lsb_first else step - 1 - byte)
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        if places is not None:
            out = bytearray(3 * width)
            for channel, place in enumerate(places):
                out[channel::3] = line[place::step]
        else:
            out = bytearray()
            for x in range(width):
                value = int.from_bytes(line[x * step:(x + 1) * step],
                                       "little" if lsb_first else "big")
                for mask in masks:
                    shift = (mask & -mask).bit_length() - 1
                    out.append(((value & mask) >> shift) * 255 // (mask >> shift))
        rows.append(bytes(out))
    return width, height, rows


def shown_colour(colour):
    """An 8-bit palette colour as the window shows it: the display's palette holds
    it shifted to 6 bits, and the window widens 6 bits to 8 by repeating the top
    bits, so 63 shows as 255 and 0 as 0."""
    return bytes((c >> 2 << 2) | (c >> 6) for c in colour)


def png_chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body))


def write_png(path, width, height, rgb_rows):
    """Writes an indexed PNG when there are at most 256 colours, else an RGB one."""
    colours = {}
    for row in rgb_rows:
        for i in range(0, len(row), 3):
            colours.setdefault(row[i:i + 3], len(colours))
            if len(colours) > 256:
                break
        if len(colours) > 256:
            break
    if len(colours) <= 256:
        header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
        raw = bytearray()
        for row in rgb_rows:
            raw.append(0)
            raw.extend(colours[row[i:i + 3]] for i in range(0, len(row), 3))
        extra = png_chunk(b"PLTE", b"".join(colours))
    else:
        header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
        raw = bytearray()
        for row in rgb_rows:
            raw.append(0)
            raw.extend(row)
        extra = b""
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra +
                  png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + png_chunk(b"IEND", b""))


def guide_mark_boxes(picture, repeat):
    """The screen areas the two guide marks may cover: wedges of 20 degrees opening
    upwards from (W div 2 +- repeat div 2, H div 20), radius H div 20, with a
    margin for their outline."""
    radius = picture.height // 20
    half_width = radius // 3 + 3
    boxes = []
    for cx in (picture.width // 2 + repeat // 2, picture.width // 2 - repeat // 2):
        boxes.append((cx - half_width, 0, cx + half_width, radius + 2))
    return boxes


def compare_window(args):
    picture = read_bmp(args.bmp)
    width, height, rows = read_xwd(args.xwd)
    scale = min(width // picture.width, height // picture.height)
    if scale < 1:
        return fail(f"the window ({width}x{height}) is smaller than the picture "
                    f"({picture.width}x{picture.height})")
    left = (width - picture.width * scale) // 2
    top = (height - picture.height * scale) // 2
    print(f"window {width}x{height}, picture {picture.width}x{picture.height} "
          f"at scale {scale}, offset ({left},{top})")
    colours = [shown_colour(c) for c in picture.palette]
    boxes = guide_mark_boxes(picture, args.marks) if args.marks is not None else []

    def masked(x, y):
        return any(x0 <= x <= x1 and y0 <= y <= y1 for x0, y0, x1, y1 in boxes)

    mismatches = []
    for y in range(picture.height):
        expected = bytearray(b"".join(colours[i] * scale for i in picture.rows[y]))
        blank = [x for x in range(picture.width) if boxes and masked(x, y)]
        for dy in range(scale):
            shown = bytearray(rows[top + y * scale + dy][3 * left:3 * (left + picture.width * scale)])
            for x in blank:
                shown[3 * x * scale:3 * (x + 1) * scale] = expected[3 * x * scale:3 * (x + 1) * scale]
            if shown != expected:
                for x in range(picture.width):
                    for dx in range(scale):
                        at = 3 * (x * scale + dx)
                        if shown[at:at + 3] != expected[at:at + 3]:
                            mismatches.append((x, y, tuple(shown[at:at + 3]),
                                               tuple(expected[at:at + 3])))
                            break
                break
    if mismatches:
        for x, y, got, want in mismatches[:10]:
            print(f"  pixel ({x},{y}): window shows {got}, file gives {want}")
        return fail(f"{len(mismatches)} pixels differ from the file (the first of each row "
                    f"that differs is counted)")

    # The marks: filled with colour 15, a little above their points.
    if args.marks is not None:
        y = picture.height // 20 - picture.height // 40
        for cx in (picture.width // 2 + args.marks // 2, picture.width // 2 - args.marks // 2):
            sx, sy = left + cx * scale, top + y * scale
            got = rows[sy][3 * sx:3 * sx + 3]
            if got != colours[15]:
                return fail(f"no guide mark at ({cx},{y}): the window shows {tuple(got)}, "
                            f"colour 15 is {tuple(colours[15])}")
        print("guide marks in colour 15 at both places")

    if args.screenshot:
        native = []
        for y in range(picture.height):
            row = rows[top + y * scale]
            native.append(b"".join(row[3 * (left + x * scale):3 * (left + x * scale) + 3]
                                   for x in range(picture.width)))
        write_png(args.screenshot, picture.width, picture.height, native)
        print(f"wrote {args.screenshot}")
    print("the window shows the file's picture")
    return 0


def bmp_to_png(args):
    picture = read_bmp(args.bmp)
    rows = [b"".join(bytes(picture.palette[i]) for i in row) for row in picture.rows]
    write_png(args.png, picture.width, picture.height, rows)
    return 0


def same_bmp(args):
    a, b = open(args.a, "rb").read(), open(args.b, "rb").read()
    if a == b:
        print(f"{args.a} and {args.b} are the same {len(a)} bytes")
        return 0
    first = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    return fail(f"{args.a} ({len(a)} bytes) and {args.b} ({len(b)} bytes) differ "
                f"first at byte {first}")


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    window = commands.add_parser("compare-window")
    window.add_argument("xwd")
    window.add_argument("bmp")
    window.add_argument("--marks", type=int, metavar="REPEAT")
    window.add_argument("--screenshot")
    window.set_defaults(run=compare_window)
    png = commands.add_parser("bmp-to-png")
    png.add_argument("bmp")
    png.add_argument("png")
    png.set_defaults(run=bmp_to_png)
    same = commands.add_parser("same-bmp")
    same.add_argument("a")
    same.add_argument("b")
    same.set_defaults(run=same_bmp)
    args = parser.parse_args()
    return args.run(args)


if __name__ == "__main__":
    sys.exit(main())
