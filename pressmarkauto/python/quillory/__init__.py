"""Quillory for Python: print receipts, labels and pages from a script.

Open a printer by its address, draw on it by name, and let the ``with``
block close the job, also when something goes wrong::

    import quillory

    with quillory.Printer("tcp://192.0.2.10:9100", driver="drv-star-tsp") as p:
        p.text("QUILLORY CORNER SHOP", align="center", size=14, bold=True)
        p.text("2 x Coffee beans 250 g              14.98")
        p.line()
        p.text("TOTAL                               14.98", bold=True)
        p.barcode("R-000123", kind="code128")
        p.qr("https://shop.example/r/000123")
        p.cut()

Printers
    ``Printer()`` prints on the printer set up with ``quillory setup``;
    ``Printer(config="office.cfg")`` on another configuration file;
    ``Printer(address, driver=..., paper=..., margin=...)`` on a printer by
    address, with a configuration of its own for the job (the user's
    ``prnt.cfg`` is never written); ``Printer.named("office")`` on a printer
    kept with ``quillory setup --name office``. Addresses:
    ``tcp://HOST:9100``, ``serial:///dev/ttyUSB0?baud=19200``,
    ``device:///dev/usb/lp0``, ``file:///home/shop/receipt.bin``,
    ``spooler://QUEUE``. ``drivers()`` lists the drivers with their papers.

Drawing
    ``text()`` flows down the page and wraps; ``line()``, ``rect()``,
    ``image()`` (a file or a PIL image, dithered), ``barcode()``, ``qr()``,
    ``feed()``, ``page()``; ``cut()`` and ``cash_drawer()`` on printers that
    have them; ``write()`` sends the printer's own commands;
    ``print_report()`` and ``print_file()`` print report markup through the
    renderer. Positions and sizes are printer dots (``Printer.width``).

Errors
    Nothing fails silently: a printer result other than 0 raises
    ``PrinterError`` (``.code``, ``.text``, ``.detail``) or the subclass that
    says what happened: ``OutOfPaper``, ``PaperJam``, ``CoverOpen``,
    ``Offline``, ``TimedOut``, ``Cancelled``, ``ConnectionFailed`` (with the
    host and port), ``Unsupported``, ``NotConfigured``. Printers that answer
    a status query (the O'Neil 8i) are asked when they open, so a printer
    that is out of paper raises before anything is sent; ``status()`` asks
    any time.

The automation objects themselves (``PressmarkAuto.PressmarkX`` and
``PressmarkAuto.PageMgrX``) stay available through the ``pressmarkauto``
module for scripts that drive them call by call.
"""
from .address import Address, parse_address
from .errors import (Cancelled, ConnectionFailed, CoverOpen, NotConfigured, Offline, OutOfPaper, PaperJam,
                     PrinterError, TimedOut, Unsupported, result_text)
from .printer import Driver, Printer, PrinterStatus, drivers, status

__all__ = [
    "Printer", "PrinterStatus", "Driver", "drivers", "status", "Address", "parse_address", "result_text",
    "PrinterError", "OutOfPaper", "PaperJam", "CoverOpen", "Offline", "TimedOut", "Cancelled",
    "ConnectionFailed", "Unsupported", "NotConfigured",
]
