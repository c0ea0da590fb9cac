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


_RESULT_CLASSES: Dict[int, Type[PrinterError]] = {
    7: ConnectionFailed, 23: ConnectionFailed, 9: Unsupported, 10: Unsupported, 13: NotConfigured,
    100: Offline, 101: OutOfPaper, 102: PaperJam, 103: CoverOpen, 104: TimedOut, 105: Cancelled,
}


def result_text(code: int) -> str:
    """What a printer result code means ("the printer is out of paper")."""
    from ._native import module  # the one table the command line and the application use too
    return str(module._result_text(code))


def error_for(code: int, what: str, detail: str = "", printer: Optional[str] = None) -> PrinterError:
    """The exception for a result code: ``what`` says which step failed."""
    where = f" on {printer}" if printer else ""
    message = f"{what}{where} failed: {result_text(code)} (result {code})"
    if detail:
        message += f": {detail}"
    return _RESULT_CLASSES.get(code, PrinterError)(message, code, detail)
