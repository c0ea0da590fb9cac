"""The exceptions a printer raises: every result code other than 0 becomes a
:class:`PrinterError`, or the subclass that names the printer's state."""
from __future__ import annotations

from typing import Dict, Optional, Type

__all__ = [
    "PrinterError", "OutOfPaper", "PaperJam", "CoverOpen", "Offline", "TimedOut", "Cancelled",
    "ConnectionFailed", "Unsupported", "NotConfigured", "result_text",
]


class PrinterError(Exception):
    """A print call failed. ``code`` is the printer result (0 never raises),
    ``text`` what it means, ``detail`` why, when the port or driver said so
    (the host and port, the device, the file)."""

    def __init__(self, message: str, code: int = 0, detail: str = "") -> None:
        super().__init__(message)
        self.code = code
        self.text = result_text(code) if code else message
        self.detail = detail


class OutOfPaper(PrinterError):
    """The printer is out of paper (result 101)."""


class PaperJam(PrinterError):
    """The printer has a paper jam (result 102)."""


class CoverOpen(PrinterError):
    """The printer's cover is open (result 103)."""


class Offline(PrinterError):
    """The printer is offline (result 100)."""


class TimedOut(PrinterError):
    """The printer timed out (result 104)."""


class Cancelled(PrinterError):
    """The print job was cancelled (result 105)."""


class ConnectionFailed(PrinterError):
    """The printer could not be reached, or its port failed while the job was
    sent (results 7 and 23); ``detail`` names the host and port, device or file."""


class Unsupported(PrinterError):
    """The printer or its driver cannot do this (results 9 and 10, or a call
    such as :meth:`Printer.cut` on a printer without a cutter)."""


class NotConfigured(PrinterError):
    """No printer is set up, and none was named (result 13)."""


# What the printer results mean, in the words a user needs.
_RESULT_TEXTS: Dict[int, str] = {
    1: "the driver was given no job",
    2: "no print job is open",
    3: "a print job is already open",
    5: "the printer could not carry it out (memory, an image or text that did not fit)",
    7: "the printer could not be reached or did not take the whole job",
    8: "there is nothing to print",
    9: "the printer does not support it",
    10: "the printer does not support that option or barcode",
    13: "the printer driver could not be loaded",
    17: "the printer reported a fault or an answer that was not understood",
    21: "the printer did not answer",
    23: "the printer's port failed",
    100: "the printer is offline",
    101: "the printer is out of paper",
    102: "the printer has a paper jam",
    103: "the printer cover is open",
    104: "the printer has timed out",
    105: "the print job was cancelled",
}

_RESULT_CLASSES: Dict[int, Type[PrinterError]] = {
    7: ConnectionFailed, 23: ConnectionFailed, 9: Unsupported, 10: Unsupported, 13: NotConfigured,
    100: Offline, 101: OutOfPaper, 102: PaperJam, 103: CoverOpen, 104: TimedOut, 105: Cancelled,
}


def result_text(code: int) -> str:
    """What a printer result code means ("the printer is out of paper")."""
    return _RESULT_TEXTS.get(code, f"printing failed (result {code})")


def error_for(code: int, what: str, detail: str = "", printer: Optional[str] = None) -> PrinterError:
    """The exception for a result code: ``what`` says which step failed."""
    where = f" on {printer}" if printer else ""
    message = f"{what}{where} failed: {result_text(code)} (result {code})"
    if detail:
        message += f": {detail}"
    return _RESULT_CLASSES.get(code, PrinterError)(message, code, detail)
