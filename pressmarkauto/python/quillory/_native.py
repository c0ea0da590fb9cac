"""The pieces below the package: the automation module ``pressmarkauto``,
which also sets printers up, lists the drivers and registers the automation
server, all in this process."""
from __future__ import annotations

import os
from typing import Any, Dict, List, Optional, Tuple

from .errors import NotConfigured, PrinterError

try:
    import pressmarkauto as _module  # installed beside this package, or on sys.path
except ImportError:  # pragma: no cover - only in a broken installation
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    raise ImportError(f"the quillory package needs the pressmarkauto module beside it in {here}; "
                      "build the project (cmake --build build) or install python3-quillory") from None

module: Any = _module

# How the set-up writer says why it wrote nothing.
_BAD_CHOICE, _REFUSED, _WRITE_FAILED = 1, 2, 3


def write_configuration(path: str, driver: str, paper: Optional[str], margin: Optional[str],
                        port: Dict[str, Any]) -> List[str]:
    """Writes a printer configuration file as ``quillory setup`` does; the
    warnings it has for the user. ``prnt.cfg`` stands for that file afterwards."""
    fault, reason, warnings = module._write_setup(
        path, driver, paper, margin, int(port["port_type"]), port.get("port_name"), port.get("baud_rate"),
        port.get("address"), port.get("port"))
    if fault == _WRITE_FAILED:
        raise PrinterError(f"cannot write the printer configuration {path}: {reason}")
    if fault != 0:
        raise ValueError(f"cannot set up {driver}: {reason}")
    return list(warnings)


def configured_driver(path: str) -> str:
    """The driver that the configuration ``prnt.cfg`` stands for names."""
    driver = module._configured_driver()
    if driver is None:
        raise NotConfigured(f"the printer configuration is unreadable: {path} is not a printer configuration "
                            "written by `quillory setup`", 13)
    return str(driver)


def drivers() -> List[Tuple[str, str, List[str], List[str]]]:
    return list(module._drivers())


def create(prog_id: str) -> Any:
    """The automation object; registers the server first when it is not yet."""
    try:
        return module.Dispatch(prog_id)
    except module.DispatchError as error:
        if "registered" not in str(error):
            raise PrinterError(f"cannot create {prog_id}: {error}") from None
    failure = module._register_server()
    if failure:
        raise PrinterError(f"cannot create {prog_id}: {failure}")
    try:
        return module.Dispatch(prog_id)
    except module.DispatchError as error:
        raise PrinterError(f"cannot create {prog_id}: {error}") from None
