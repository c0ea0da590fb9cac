"""A printer opened by address, by name or as configured, with drawing by
name: text that flows down the page, lines, rectangles, pictures, barcodes
and QR codes, pages, and the paper cutter and cash drawer of the printers
that have them."""
from __future__ import annotations

import os
import shutil
import tempfile
from types import TracebackType
from typing import Any, Dict, List, NamedTuple, Optional, Tuple, Type, Union

from . import _native
from .address import Address, parse_address
from .errors import NotConfigured, PrinterError, Unsupported, error_for, result_text

__all__ = ["Printer", "PrinterStatus", "status", "drivers", "Driver"]

# Drivers that print text in the printer's own characters: they draw no dots,
# so text, pictures and barcodes flow through the page layer, line by line.
_TEXT_DRIVERS = frozenset({"drv-lineprinter", "drv-panasonic", "drv-oneil-8i", "drv-paxar-6017"})

# Printers with a paper cutter and a cash drawer, and the bytes that work
# them, sent between pages (Star line mode: ESC d 2 feeds and cuts, BEL kicks
# the drawer that the page header sets up).
_CUTTERS: Dict[str, bytes] = {"drv-star-tsp": b"\x1bd\x02"}
_CASH_DRAWERS: Dict[str, bytes] = {"drv-star-tsp": b"\x07"}

_ALIGNMENTS = {"left": 0, "center": 1, "centre": 1, "right": 2}
_HALFTONES = {"dither": 2, "threshold": 1, "none": 0}
_DEFAULT_FACE = "Courier New"
_DEFAULT_SIZE = 10

ImageSource = Union[str, "os.PathLike[str]", Any]  # a path, or a PIL image


class PrinterStatus(NamedTuple):
    """What a printer answered: ``code`` 0 is ready; ``text`` says it in words."""

    code: int
    text: str

    @property
    def ready(self) -> bool:
        return self.code == 0


class Driver(NamedTuple):
    """A printer driver and the choices it offers."""

    name: str
    printer: str
    papers: List[str]
    margins: List[str]


def drivers() -> List[Driver]:
    """Every installed printer driver, with its printer name, papers and margins."""
    return [Driver(name, printer, list(papers), list(margins)) for name, printer, papers, margins in _native.drivers()]


class Printer:
    """A printer, opened for one job.

    ``Printer()`` is the configured printer (``quillory setup``);
    ``Printer(config="office.cfg")`` the one another configuration file names;
    ``Printer("tcp://192.0.2.10:9100", driver="drv-star-tsp")`` a printer by
    address (see :mod:`quillory.address`), with the driver's first paper and
    margin unless ``paper`` and ``margin`` say otherwise;
    ``Printer.named("office")`` a printer kept with ``quillory setup --name``.
    A printer by address gets a configuration of its own for the job: the
    user's ``prnt.cfg`` is never written.

    Use it in a ``with`` block: the printer is opened on entry and closed on
    exit, also when the block raises (what was drawn on an unfinished page is
    then dropped, not printed)::

        with quillory.Printer("tcp://127.0.0.1:9100", driver="drv-star-tsp") as p:
            p.text("QUILLORY CORNER SHOP", align="center", size=14, bold=True)
            p.text("2 x Coffee beans          14.98")
            p.qr("https://example.com/r/1234")
            p.cut()

    Every failure raises :class:`quillory.PrinterError` or one of its
    subclasses (``OutOfPaper``, ``ConnectionFailed``, ``Unsupported``...).
    Only one printer can be open at a time in a process.
    """

    _open_printer: Optional["Printer"] = None

    def __init__(self, address: Optional[str] = None, driver: Optional[str] = None, paper: Optional[str] = None,
                 margin: Optional[Union[str, float]] = None, config: Optional[str] = None) -> None:
        if address is not None and config is not None:
            raise ValueError("give a printer address or a configuration file, not both")
        if address is None and (driver or paper is not None or margin is not None):
            raise ValueError("driver, paper and margin go with an address: "
                             "quillory.Printer('tcp://HOST:9100', driver='drv-pcl')")
        if address is not None and not driver:
            raise ValueError(f"{address}: name the printer's driver, e.g. driver='drv-pcl' "
                             "(quillory.drivers() lists them)")
        self._address: Optional[Address] = parse_address(address) if address is not None else None
        self._driver_name = driver or ""
        self._paper = paper
        self._margin = None if margin is None else (margin if isinstance(margin, str) else f"{margin:g}")
        self._config = os.path.abspath(os.fspath(config)) if config is not None else None
        if self._config is not None and not os.path.isfile(self._config):
            raise NotConfigured(f"the printer configuration {self._config} does not exist or is not a file", 13)
        self._job: Any = None
        self._active = False
        self._file_target: Optional[str] = None
        self._job_files = 0
        self._private_folder: Optional[str] = None
        self._redirected: List[str] = []
        self._overridden: List[Tuple[str, str]] = []
        self._graphical = True
        self._width = 0
        self._height = 0
        self._y = 0
        self._drawn = False
        self._face = _DEFAULT_FACE
        self._size = _DEFAULT_SIZE
        self._description = address or config or "the configured printer"
        #: What setting the printer up had to say (a serial device that is not there now).
        self.warnings: List[str] = []

    @classmethod
    def named(cls, name: str) -> "Printer":
        """The printer kept under a name with ``quillory setup --name NAME``."""
        if not name or "/" in name or name.startswith("."):
            raise ValueError(f"{name!r} is not a printer name")
        path = os.path.join(_native.module._device_root(), "printers", name + ".cfg")
        if not os.path.isfile(path):
            raise NotConfigured(f"no printer is named {name!r}: {path} does not exist "
                                f"(`quillory setup --name {name} --driver NAME ...` keeps one)", 13)
        printer = cls(config=path)
        printer._description = f"the printer {name!r}"
        return printer

    # -- opening and closing ------------------------------------------------

    def __enter__(self) -> "Printer":
        self.open()
        return self

    def __exit__(self, kind: Optional[Type[BaseException]], error: Optional[BaseException],
                 trace: Optional[TracebackType]) -> None:
        if kind is None:
            self.close()
        else:
            self._release(print_page=False)

    @property
    def is_open(self) -> bool:
        return self._active

    @property
    def driver(self) -> str:
        """The driver library that prints the job (known once it is open)."""
        return self._driver_name

    @property
    def width(self) -> int:
        """Printable width: dots on a graphical printer, characters on a text printer."""
        return self._width

    def open(self) -> None:
        """Opens the printer and asks it for its state where it can tell: a
        printer that is out of paper, jammed or open raises before anything
        is sent."""
        if self._active:
            raise PrinterError(f"{self._description} is open already", 3)
        if Printer._open_printer is not None:
            raise PrinterError("another printer is open in this process: close it first", 3)
        Printer._open_printer = self
        self._active = True
        try:
            self._point_at_printer()
            self._open_job()
        except BaseException:
            self._release(print_page=False)
            raise

    def close(self) -> None:
        """Prints what is drawn on the current page and closes the printer."""
        self._release(print_page=True)

    def _point_at_printer(self) -> None:
        module = _native.module
        if self._address is not None:
            self._private_folder = tempfile.mkdtemp(prefix="quillory-printer-")
            config = os.path.join(self._private_folder, "prnt.cfg")
            self._redirected.append("prnt.cfg")
            self.warnings = _native.write_configuration(config, self._driver_name, self._paper, self._margin,
                                                        self._address.port)
            if "Testout.txt" in self._address.redirects:
                self._start_output_file(self._address.redirects["Testout.txt"])
            for (section, key), value in self._address.settings.items():
                module._override_setting(section, key, value)
                self._overridden.append((section, key))
        elif self._config is not None:
            self._redirect("prnt.cfg", self._config)
            self._driver_name = _native.configured_driver(self._config)
        else:
            config = os.path.join(module._device_root(), "prnt.cfg")
            if not os.path.isfile(config):
                raise NotConfigured(
                    f"no printer is set up: {config} does not exist; set one up with "
                    "`quillory setup --driver NAME ...`, or name one: "
                    "quillory.Printer('tcp://HOST:9100', driver='drv-pcl')", 13)
            self._driver_name = _native.configured_driver(config)

    def _start_output_file(self, target: str) -> None:
        # Each job the printer opens (the renderer's among them) writes a
        # file of its own; they are put together in the target in order.
        try:
            with open(target, "wb"):
                pass
        except OSError as error:
            raise error_for(7, "opening", f"cannot write the output file {target}: {error.strerror}",
                            self._description) from None
        self._file_target = target

    def _next_output_file(self) -> None:
        if self._file_target is None or self._private_folder is None:
            return
        self._job_files += 1
        self._redirect("Testout.txt", os.path.join(self._private_folder, f"job-{self._job_files}.bin"))

    def _collect_output(self) -> None:
        if self._file_target is None or self._private_folder is None or self._job_files == 0:
            return
        part = os.path.join(self._private_folder, f"job-{self._job_files}.bin")
        if not os.path.exists(part):
            return
        try:
            with open(part, "rb") as source, open(self._file_target, "ab") as target:
                shutil.copyfileobj(source, target)
            os.remove(part)
        except OSError as error:
            raise error_for(23, "writing", f"cannot write the output file {self._file_target}: {error.strerror}",
                            self._description) from None

    def _redirect(self, device_path: str, host_path: str) -> None:
        _native.module._redirect_device_path(device_path, host_path)
        self._redirected.append(device_path)

    def _open_job(self) -> None:
        self._graphical = self._driver_name not in _TEXT_DRIVERS
        prog_id = "PressmarkAuto.PressmarkX" if self._graphical else "PressmarkAuto.PageMgrX"
        self._next_output_file()
        self._job = _native.create(prog_id)
        _native.module._forget_error_detail()
        self._job.OpenByConfig()
        self._check("opening")
        self._check_state()
        if self._graphical:
            self._width = self._value(self._job.GetPageWidth(), "reading the page size")
            self._height = self._value(self._job.GetPageHeight(), "reading the page size")
            self._set_font(self._face, self._size, False)
        else:
            self._width = self._value(self._job.GetPageWidth(), "reading the page size")
        self._y = 0
        self._drawn = False

    def _check_state(self) -> None:
        state = self._ask_status()
        if state is not None and state.code != 0:
            raise error_for(99 + state.code, "printing", printer=self._description)

    def _ask_status(self) -> Optional[PrinterStatus]:
        value = self._job.GetPrinterStatus()
        result = self._job.GetLastError()
        if result != 0:
            return None  # the printer cannot tell, or did not answer the query
        return PrinterStatus(int(value), "ready" if value == 0 else result_text(99 + int(value)))

    def _end_job(self, print_page: bool) -> Optional[PrinterError]:
        """Closes the job, printing what is drawn when asked; the first failure."""
        failure: Optional[PrinterError] = None
        job, self._job = self._job, None
        if job is not None:
            if print_page and self._drawn:
                job.NewPage()
                failure = self._failure(job, "printing the page")
            job.Close()
            failure = failure or self._failure(job, "closing")
        self._drawn = False
        try:
            self._collect_output()
        except PrinterError as error:
            failure = failure or error
        return failure

    def _release(self, print_page: bool) -> None:
        failure = self._end_job(print_page)
        module = _native.module
        for device_path in self._redirected:
            module._redirect_device_path(device_path, "")
        self._redirected.clear()
        for section, key in self._overridden:
            module._override_setting(section, key, None)
        self._overridden.clear()
        if self._private_folder:
            shutil.rmtree(self._private_folder, ignore_errors=True)
            self._private_folder = None
        self._file_target = None
        self._job_files = 0
        self._active = False
        if Printer._open_printer is self:
            Printer._open_printer = None
        if failure is not None:
            raise failure

    # -- results --------------------------------------------------------------

    def _failure(self, job: Any, what: str) -> Optional[PrinterError]:
        code = job.GetLastError()
        if code == 0:
            return None
        return error_for(code, what, _native.module._error_detail(), self._description)

    def _check(self, what: str) -> None:
        if self._job is None:
            raise PrinterError(f"{what}: the printer is not open (use `with quillory.Printer(...) as p:`)", 2)
        failure = self._failure(self._job, what)
        if failure is not None:
            raise failure

    def _value(self, value: Any, what: str) -> int:
        self._check(what)
        return int(value)

    def _require_open(self, what: str) -> Any:
        if not self._active:
            raise PrinterError(f"{what}: the printer is not open (use `with quillory.Printer(...) as p:`)", 2)
        if self._job is None:
            self._open_job()  # after the renderer printed a file
        return self._job

    def _require_graphical(self, what: str) -> Any:
        job = self._require_open(what)
        if not self._graphical:
            raise Unsupported(f"{what}: {self._driver_name} prints text only, it draws no dots", 9)
        return job

    # -- drawing --------------------------------------------------------------

    def _set_font(self, face: str, size: int, bold: bool) -> None:
        self._job.SetFont(int(size), face)
        self._check(f"choosing the font {face} {size}")
        self._job.SetFontOptions(0, 1 if bold else 0, 0)
        self._check("choosing the font style")

    def _room(self, height: int) -> None:
        """Starts a new page when `height` dots do not fit below the cursor."""
        if self._y > 0 and self._y + height > self._height:
            self.page()

    def text(self, s: str, align: str = "left", font: Optional[str] = None, size: Optional[int] = None,
             bold: bool = False) -> None:
        """Prints text from the cursor down, wrapped at the page width; each
        call starts a new line. ``align`` is "left", "center" or "right";
        ``font`` and ``size`` (points) hold for this call."""
        if align not in _ALIGNMENTS:
            raise ValueError(f"align must be 'left', 'center' or 'right', not {align!r}")
        job = self._require_open("printing text")
        if not self._graphical:
            self._text_line(job, s, align, bold)
            return
        face, points = font or self._face, size or self._size
        self._set_font(face, points, bold)
        try:
            line_height = self._value(job.GetCharHeight(), "measuring text")
            for paragraph in s.split("\n"):
                for line in self._wrap(job, paragraph):
                    self._room(line_height)
                    width = self._value(job.GetCharsWidth(line, len(line)), "measuring text") if line else 0
                    x = {0: 0, 1: max(0, (self._width - width) // 2), 2: max(0, self._width - width)}[_ALIGNMENTS[align]]
                    if line:
                        job.DrawChars(line, x, self._y)
                        self._check("printing text")
                    self._y += line_height
                    self._drawn = True
        finally:
            if font or size or bold:
                self._set_font(self._face, self._size, False)

    def row(self, left: str, right: str, bold: bool = False, font: Optional[str] = None,
            size: Optional[int] = None) -> None:
        """One line with ``left`` at the left edge and ``right`` at the right
        edge, as receipts print an article and its price."""
        job = self._require_open("printing text")
        if not self._graphical:
            gap = max(1, self._width - len(left) - len(right))
            self._text_line(job, left + " " * gap + right, "left", bold)
            return
        face, points = font or self._face, size or self._size
        self._set_font(face, points, bold)
        try:
            line_height = self._value(job.GetCharHeight(), "measuring text")
            self._room(line_height)
            right_width = self._value(job.GetCharsWidth(right, len(right)), "measuring text") if right else 0
            if left:
                job.DrawChars(left, 0, self._y)
                self._check("printing text")
            if right:
                job.DrawChars(right, max(0, self._width - right_width), self._y)
                self._check("printing text")
            self._y += line_height
            self._drawn = True
        finally:
            if font or size or bold:
                self._set_font(self._face, self._size, False)

    def _wrap(self, job: Any, paragraph: str) -> List[str]:
        """The paragraph's lines at the page width, broken at spaces; a word
        wider than the page is broken where it must."""
        lines: List[str] = []
        current = ""
        for word in paragraph.split(" "):
            candidate = word if not current else current + " " + word
            if self._fits(job, candidate):
                current = candidate
                continue
            if current:
                lines.append(current)
            current = word
            while current and not self._fits(job, current):
                cut = len(current) - 1
                while cut > 1 and not self._fits(job, current[:cut]):
                    cut -= 1
                lines.append(current[:cut])
                current = current[cut:]
        lines.append(current)
        return lines

    def _fits(self, job: Any, text: str) -> bool:
        return self._value(job.GetCharsWidth(text, len(text)), "measuring text") <= self._width

    def _text_line(self, job: Any, s: str, align: str, bold: bool) -> None:
        if bold:
            job.SetFontOptions(0, 1, 0)
            self._check("choosing the font style")
        for line in s.split("\n"):
            if _ALIGNMENTS[align]:
                job.PrintLineJustified(line, _ALIGNMENTS[align])
            else:
                job.PrintLine(line)
            self._check("printing text")
        if bold:
            job.SetFontOptions(0, 0, 0)
            self._check("choosing the font style")
        self._drawn = True

    def feed(self, lines: int = 1) -> None:
        """Leaves ``lines`` empty lines."""
        job = self._require_open("feeding")
        for _ in range(max(0, lines)):
            if self._graphical:
                self._y += self._value(job.GetCharHeight(), "measuring text")
            else:
                job.NewLine()
                self._check("feeding")
        self._drawn = True

    def line(self, x1: Optional[int] = None, y1: Optional[int] = None, x2: Optional[int] = None,
             y2: Optional[int] = None, thickness: int = 2) -> None:
        """A line. Without coordinates a rule across the page at the cursor
        (on a text printer, a line of "-"); with them, from (x1, y1) to
        (x2, y2) in dots."""
        job = self._require_open("drawing a line")
        if not self._graphical:
            if x1 is not None:
                raise Unsupported(f"drawing a line at dots: {self._driver_name} prints text only", 9)
            job.PrintLine("-" * self._width)
            self._check("drawing a line")
            self._drawn = True
            return
        if x1 is None:
            self._room(thickness + 4)
            job.DrawRectangleFrame(0, self._y + 2, self._width, self._y + 2 + thickness)
            self._check("drawing a line")
            self._y += thickness + 4
        else:
            if y1 is None or x2 is None or y2 is None:
                raise ValueError("a line at dots needs x1, y1, x2 and y2")
            job.DrawLine(x1, y1, x2, y2)
            self._check("drawing a line")
        self._drawn = True

    def rect(self, x1: int, y1: int, x2: int, y2: int, fill: bool = False) -> None:
        """A rectangle in dots, framed or filled (right and bottom edges excluded)."""
        job = self._require_graphical("drawing a rectangle")
        # The driver calls a filled rectangle a frame, and an outlined one a rectangle.
        (job.DrawRectangleFrame if fill else job.DrawRectangle)(x1, y1, x2, y2)
        self._check("drawing a rectangle")
        self._drawn = True

    def image(self, source: ImageSource, width: Optional[int] = None, halftone: str = "dither",
              x: Optional[int] = None, y: Optional[int] = None) -> None:
        """A picture (PNG, JPEG, GIF or BMP file, or a PIL image) at the cursor,
        or at (x, y) in dots. ``width`` in dots (default: its own, made
        narrower to fit the page); ``halftone`` "dither", "threshold" or "none"."""
        if halftone not in _HALFTONES:
            raise ValueError(f"halftone must be 'dither', 'threshold' or 'none', not {halftone!r}")
        job = self._require_open("printing a picture")
        with _ImageFile(source) as path:
            own_width, own_height = _ImageFile.size_of(path)
            limit = self._width if self._graphical else 0
            wanted_width, wanted_height = -1, -1
            target = width or (min(own_width, limit) if limit and own_width > limit else 0)
            if target and own_width and own_height and target != own_width:
                wanted_width, wanted_height = target, max(1, round(own_height * target / own_width))
            elif width and not own_width:
                raise PrinterError(f"cannot print the picture {path}: it is not a PNG, JPEG, GIF or BMP file")
            if not self._graphical:
                job.PrintImage(path, wanted_width, wanted_height, _HALFTONES[halftone], 0)
                self._check(f"printing the picture {path}")
                self._drawn = True
                return
            at_cursor = x is None and y is None
            if at_cursor:
                self._room(wanted_height if wanted_height > 0 else own_height)
            height = job.PrintImage(path, x or 0, self._y if at_cursor else (y or 0), wanted_width, wanted_height,
                                    _HALFTONES[halftone], 0)
            self._check(f"printing the picture {path}")
            if at_cursor:
                self._y += int(height or 0)
            self._drawn = True

    def barcode(self, data: str, kind: str = "code128", height: int = 80, text: bool = True,
                module: int = 2) -> None:
        """A barcode at the cursor: ``kind`` one of code128, code39, ean13,
        upca, i25, codabar; ``height`` in dots, ``module`` the narrow bar's
        width in dots; ``text`` prints the data under it."""
        self._symbol(data, kind, height, module, text)

    def qr(self, data: str, size: int = 6) -> None:
        """A QR code at the cursor, each module ``size`` dots square."""
        self._symbol(data, "qrcode", 0, size, False)

    def _symbol(self, data: str, kind: str, height: int, module_size: int, with_text: bool) -> None:
        job = self._require_open("printing a barcode")
        kinds = {name: (driver_type, matrix) for name, driver_type, matrix in _native.module._barcode_kinds()}
        try:
            encoded = _native.module._barcode_modules(kind, data)
        except ValueError:
            raise ValueError(f"unknown barcode kind {kind!r} (one of {', '.join(k.lower() for k in kinds)})") from None
        if encoded is None:
            raise PrinterError(f"{data!r} cannot be written as a {kind} barcode (wrong characters or length)", 5)
        columns, rows, linear, modules, human = encoded
        name = next(n for n in kinds if n.lower() == _canonical_kind(kind, kinds))
        driver_type = kinds[name][0]
        if not self._graphical:
            job.BarCode(driver_type, data, height // 8 or 1, module_size, module_size * 3, 1 if with_text else 0)
            self._check(f"printing the {kind} barcode")
            self._drawn = True
            return
        module_size = max(1, module_size)
        symbol_width = columns * module_size
        symbol_height = height if linear else rows * module_size
        self._room(symbol_height + 8)
        left = max(0, (self._width - symbol_width) // 2)
        top = self._y + 4
        for row in range(rows if not linear else 1):
            line = modules[row * columns:(row + 1) * columns]
            column = 0
            while column < columns:
                if not line[column]:
                    column += 1
                    continue
                start = column
                while column < columns and line[column]:
                    column += 1
                y0 = top + (0 if linear else row * module_size)
                y1 = y0 + (symbol_height if linear else module_size)
                job.DrawRectangleFrame(left + start * module_size, y0, left + column * module_size, y1)
                self._check(f"printing the {kind} barcode")
        self._y = top + symbol_height + 4
        self._drawn = True
        if linear and with_text and human:
            self.text(human, align="center")

    def page(self) -> None:
        """Ends the page: a graphical printer prints it now."""
        job = self._require_open("ending the page")
        job.NewPage()
        self._check("printing the page")
        self._y = 0
        self._drawn = False

    def cut(self) -> None:
        """Prints the page and cuts the paper, on printers with a cutter."""
        self._send_command(_CUTTERS, "cutting the paper", "has no paper cutter")

    def cash_drawer(self) -> None:
        """Prints the page and opens the cash drawer, on printers that drive one."""
        self._send_command(_CASH_DRAWERS, "opening the cash drawer", "drives no cash drawer")

    def _send_command(self, table: Dict[str, bytes], what: str, lacks: str) -> None:
        job = self._require_open(what)
        command = table.get(self._driver_name)
        if command is None:
            raise Unsupported(f"{what}: the printer of {self._driver_name} {lacks}", 9)
        if self._drawn:
            self.page()
        job.Write(command, len(command))
        self._check(what)

    def write(self, data: bytes) -> None:
        """Sends bytes to the printer as they are (its own commands)."""
        job = self._require_open("sending bytes")
        job.Write(bytes(data), len(data))
        self._check("sending bytes")

    def status(self) -> PrinterStatus:
        """Asks the printer for its state (printers that answer, such as the
        O'Neil 8i); :class:`Unsupported` when it cannot tell."""
        job = self._require_open("asking for the printer's state")
        value = job.GetPrinterStatus()
        self._check("asking for the printer's state")
        return PrinterStatus(int(value), "ready" if value == 0 else result_text(99 + int(value)))

    # -- the renderer ---------------------------------------------------------

    def print_report(self, markup: str, copies: int = 1) -> None:
        """Prints report markup (the format the report builder writes) through
        the renderer, on its own pages."""
        folder = tempfile.mkdtemp(prefix="quillory-report-")
        try:
            path = os.path.join(folder, "report.htm")
            with open(path, "w", encoding="cp1252", errors="replace", newline="") as out:
                out.write(markup)
            self.print_file(path, copies)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def print_file(self, path: Union[str, "os.PathLike[str]"], copies: int = 1) -> None:
        """Prints a report markup or document file (.htm, .psw) through the
        renderer, on its own pages."""
        path = os.path.abspath(os.fspath(path))
        if not os.path.isfile(path):
            raise PrinterError(f"cannot print {path}: there is no such file")
        if not 1 <= copies <= 999:
            raise ValueError("copies must be from 1 to 999")
        self._require_open("printing a file")
        # The renderer opens the printer itself: the drawn page goes first.
        failure = self._end_job(print_page=True)
        if failure is not None:
            raise failure
        options = f"<NUMCOPIES={copies}>" if copies > 1 else ""
        self._next_output_file()
        _native.module._forget_error_detail()
        result = _native.module._print_markup(path, options)
        self._collect_output()
        if result != 0:
            raise error_for(result, f"printing {path}", _native.module._error_detail(), self._description)

    def __repr__(self) -> str:
        state = "open" if self._active else "closed"
        return f"<quillory.Printer {self._description} ({self._driver_name or 'driver not known yet'}), {state}>"


def _canonical_kind(kind: str, kinds: Dict[str, Tuple[int, bool]]) -> str:
    simple = kind.replace("-", "").replace("_", "").replace(" ", "").lower()
    aliases = {"qr": "qrcode", "itf": "i25", "interleaved2of5": "i25"}
    simple = aliases.get(simple, simple)
    for name in kinds:
        if name.lower() == simple:
            return simple
    raise ValueError(f"unknown barcode kind {kind!r}")


class _ImageFile:
    """A picture as a file: a path as it is, a PIL image saved to a PNG for the call."""

    def __init__(self, source: ImageSource) -> None:
        self._source = source
        self._folder: Optional[str] = None

    def __enter__(self) -> str:
        if isinstance(self._source, (str, os.PathLike)):
            path = os.path.abspath(os.fspath(self._source))
            if not os.path.isfile(path):
                raise PrinterError(f"cannot print the picture {path}: there is no such file")
            return path
        if hasattr(self._source, "save") and hasattr(self._source, "size"):
            self._folder = tempfile.mkdtemp(prefix="quillory-image-")
            path = os.path.join(self._folder, "image.png")
            self._source.save(path, format="PNG")
            return path
        raise TypeError("image() takes a file path or a PIL image")

    def __exit__(self, *exc: object) -> None:
        if self._folder:
            shutil.rmtree(self._folder, ignore_errors=True)

    @staticmethod
    def size_of(path: str) -> Tuple[int, int]:
        """The picture's (width, height) in pixels from its header (PNG, GIF,
        BMP, JPEG); (0, 0) when the header does not tell."""
        try:
            with open(path, "rb") as f:
                head = f.read(65536)
        except OSError:
            return 0, 0
        if head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR":
            return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
        if head[:6] in (b"GIF87a", b"GIF89a"):
            return int.from_bytes(head[6:8], "little"), int.from_bytes(head[8:10], "little")
        if head[:2] == b"BM" and len(head) >= 26:
            return (abs(int.from_bytes(head[18:22], "little", signed=True)),
                    abs(int.from_bytes(head[22:26], "little", signed=True)))
        if head[:2] == b"\xff\xd8":
            at = 2
            while at + 9 < len(head):
                if head[at] != 0xFF:
                    return 0, 0
                marker = head[at + 1]
                length = int.from_bytes(head[at + 2:at + 4], "big")
                if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
                    return int.from_bytes(head[at + 7:at + 9], "big"), int.from_bytes(head[at + 5:at + 7], "big")
                at += 2 + length
        return 0, 0


def status(printer: Optional[Printer] = None) -> PrinterStatus:
    """Asks a printer for its state: an open printer, or else the configured one."""
    if printer is not None and printer.is_open:
        return printer.status()
    target = printer or Printer()
    target.open()
    try:
        return target.status()
    finally:
        target._release(print_page=False)
