"""Reads the page PNGs that `quillory preview` writes (1-bit greyscale,
black on white) into rows of dots, with the standard library only: the
page a test looks at comes from the stream decoder, not from the code that
drew it."""
import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(data, height, stride, bpp):
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, raw = data[at], bytearray(data[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 0:
            # Unfiltered (what libpng writes for 1-bit rows): nothing to undo.
            rows.append(bytes(raw))
            previous = raw
            continue
        for i in range(stride):
            left = raw[i - bpp] if i >= bpp else 0
            up = previous[i]
            upper_left = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                raw[i] = (raw[i] + left) & 0xFF
            elif kind == 2:
                raw[i] = (raw[i] + up) & 0xFF
            elif kind == 3:
                raw[i] = (raw[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                raw[i] = (raw[i] + _paeth(left, up, upper_left)) & 0xFF
            elif kind != 0:
                raise ValueError(f"unknown PNG filter {kind}")
        rows.append(bytes(raw))
        previous = raw
    return rows


class Page:
    """A decoded page: ink(x, y) is True for a black dot."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if not data.startswith(PNG_SIGNATURE):
            raise ValueError(f"{path} is not a PNG file")
        at, idat = len(PNG_SIGNATURE), b""
        while at < len(data):
            length, kind = struct.unpack(">I4s", data[at:at + 8])
            body = data[at + 8:at + 8 + length]
            if kind == b"IHDR":
                self.width, self.height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
                if (depth, colour, interlace) != (1, 0, 0):
                    raise ValueError(f"{path}: expected a 1-bit greyscale PNG")
            elif kind == b"IDAT":
                idat += body
            at += 12 + length
        stride = (self.width + 7) // 8
        self._rows = _unfilter(zlib.decompress(idat), self.height, stride, 1)

    def ink(self, x, y):
        # Greyscale 0 is black.
        return not (self._rows[y][x >> 3] >> (7 - (x & 7))) & 1

    def _ink_bits(self, y, left, right):
        """Row y as an integer whose set bits are the inked dots from left to right (excluded);
        dot x is bit (row bits - 1 - x)."""
        row = self._rows[y]
        bits = len(row) * 8
        inked = int.from_bytes(row, "big") ^ ((1 << bits) - 1)
        return inked & (((1 << (right - left)) - 1) << (bits - right)), bits

    def ink_box(self):
        """(left, top, right, bottom) of all ink, right and bottom excluded; None for a blank page."""
        top = bottom = left = right = None
        for y in range(self.height):
            inked, bits = self._ink_bits(y, 0, self.width)
            if not inked:
                continue
            first = bits - inked.bit_length()
            last = bits - (inked & -inked).bit_length()
            top = y if top is None else top
            bottom = y + 1
            left = first if left is None else min(left, first)
            right = last + 1 if right is None else max(right, last + 1)
        return None if top is None else (left, top, right, bottom)

    def count_ink(self, left, top, right, bottom):
        return sum(self._ink_bits(y, left, right)[0].bit_count() for y in range(top, bottom))

    def dark_runs(self, left, top, right, bottom):
        """The columns in the box that hold ink, grouped into runs of neighbouring columns."""
        runs, start = [], None
        for x in range(left, right):
            inked = any(self.ink(x, y) for y in range(top, bottom))
            if inked and start is None:
                start = x
            if not inked and start is not None:
                runs.append((start, x))
                start = None
        if start is not None:
            runs.append((start, right))
        return runs
