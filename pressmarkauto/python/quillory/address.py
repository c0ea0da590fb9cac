"""Printer addresses: where a job goes, written as a URI.

=====================================  =================================================
``tcp://HOST:PORT``                    a network printer (raw printing, usually port 9100)
``serial:///dev/ttyUSB0?baud=19200``   a serial line (also a Bluetooth ``/dev/rfcommN``)
``device:///dev/usb/lp0``              a device file, such as a USB printer
``file:///home/shop/receipt.bin``      a file that receives the printer's stream
``spooler://QUEUE``                    a queue of the system's print spooler (raw)
=====================================  =================================================
"""
from __future__ import annotations

import os
import re
from dataclasses import dataclass, field
from typing import Any, Dict, Optional, Tuple
from urllib.parse import parse_qs, unquote, urlsplit

__all__ = ["Address", "parse_address"]

# Serial speeds a serial line takes.
_BAUD_RATES = (1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400)
# A spooler queue name: letters, digits and a few marks, never an option.
_QUEUE_NAME = re.compile(r"[A-Za-z0-9_][A-Za-z0-9_.@-]{0,126}\Z")
# The serial port name the private configuration uses; its device is set for
# this process only.
SERIAL_PORT_NAME = "COM1"


@dataclass(frozen=True)
class Address:
    """A parsed printer address: the port of its printer configuration
    (``port_type`` and what that type needs), the platform settings to use in
    this process and device paths that stand for host files in this process."""

    uri: str
    port: Dict[str, Any]
    settings: Dict[Tuple[str, str], str] = field(default_factory=dict)
    redirects: Dict[str, str] = field(default_factory=dict)

    def describe(self) -> str:
        return self.uri


def _absolute_path(uri: str, host: str, path: str, what: str) -> str:
    if host not in ("", "localhost"):
        raise ValueError(f"{uri}: {what} must be an absolute path on this machine (three slashes: "
                         f"{uri.split(':', 1)[0]}:///path)")
    path = unquote(path)
    if not path.startswith("/") or "\0" in path:
        raise ValueError(f"{uri}: {what} must be an absolute path (three slashes: "
                         f"{uri.split(':', 1)[0]}:///path)")
    return os.path.normpath(path)


def parse_address(uri: str) -> Address:
    """Reads an address; a ValueError says what is wrong with it."""
    if not isinstance(uri, str) or not uri:
        raise ValueError("a printer address is a text such as tcp://192.0.2.10:9100")
    parts = urlsplit(uri)
    scheme = parts.scheme.lower()
    if scheme == "tcp":
        if not parts.hostname:
            raise ValueError(f"{uri}: a network address needs a host (tcp://HOST:PORT)")
        try:
            port = parts.port or 9100
        except ValueError:
            raise ValueError(f"{uri}: the port must be a number from 1 to 65535") from None
        if not 1 <= port <= 65535:
            raise ValueError(f"{uri}: the port must be a number from 1 to 65535")
        return Address(uri, {"port_type": 2, "address": parts.hostname, "port": str(port)})
    if scheme == "serial":
        device = _absolute_path(uri, parts.netloc, parts.path, "the serial device")
        query = parse_qs(parts.query)
        unknown = set(query) - {"baud"}
        if unknown:
            raise ValueError(f"{uri}: unknown option {sorted(unknown)[0]!r} (serial addresses take baud=)")
        baud = 57600
        if "baud" in query:
            try:
                baud = int(query["baud"][-1])
            except ValueError:
                baud = 0
            if baud not in _BAUD_RATES:
                raise ValueError(f"{uri}: baud must be one of {', '.join(map(str, _BAUD_RATES))}")
        return Address(uri, {"port_type": 3, "port_name": SERIAL_PORT_NAME, "baud_rate": str(baud)},
                       settings={("ports", SERIAL_PORT_NAME): device})
    if scheme == "device":
        device = _absolute_path(uri, parts.netloc, parts.path, "the device")
        return Address(uri, {"port_type": 0}, settings={("ports", "default"): device})
    if scheme == "file":
        path = _absolute_path(uri, parts.netloc, parts.path, "the file")
        if os.path.isdir(path):
            raise ValueError(f"{uri}: {path} is a folder, not a file")
        return Address(uri, {"port_type": 4}, redirects={"Testout.txt": path})
    if scheme == "spooler":
        queue = unquote(parts.netloc or parts.path.lstrip("/"))
        if not _QUEUE_NAME.match(queue):
            raise ValueError(f"{uri}: {queue!r} is not a print queue name (letters, digits, '_', '.', '-', '@')")
        return Address(uri, {"port_type": 5}, settings={("spooler", "command"): f"lp -o raw -d {queue}"})
    raise ValueError(f"{uri}: unknown kind of address {parts.scheme!r} "
                     "(tcp://, serial://, device://, file:// or spooler://)")


def optional_address(uri: Optional[str]) -> Optional[Address]:
    return None if uri is None else parse_address(uri)
