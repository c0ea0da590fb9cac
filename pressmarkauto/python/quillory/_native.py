"""The pieces below the package: the automation module ``pressmarkauto``,
the ``quillory`` program that writes printer configurations, and the
registration of the automation server."""
from __future__ import annotations

import os
import shutil
import subprocess
from typing import Any, List, Optional

from .errors import NotConfigured, PrinterError

try:
    import pressmarkauto as _module  # installed beside this package, or on sys.path
except ImportError:  # pragma: no cover - only in a broken installation
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    raise ImportError(f"the quillory package needs the pressmarkauto module beside it in {here}; "
                      "build the project (cmake --build build) or install python3-quillory") from None

module: Any = _module

_PROGRAM_TIMEOUT = 120


def program() -> str:
    """The ``quillory`` program that belongs to the module: the build tree's
    bin/ folder, the installation's bin/ folder, then the search path."""
    here = os.path.dirname(os.path.abspath(module.__file__))
    for candidate in (os.path.join(here, os.pardir, "bin", "quillory"),
                      os.path.join(here, os.pardir, os.pardir, os.pardir, "bin", "quillory")):
        candidate = os.path.normpath(candidate)
        if os.access(candidate, os.X_OK):
            return candidate
    found = shutil.which("quillory")
    if not found:
        raise PrinterError("the quillory program was not found beside the pressmarkauto module "
                           f"({here}) nor on PATH")
    return found


def run_program(arguments: List[str], what: str) -> str:
    """Runs ``quillory`` with the arguments; a failure raises with what it said."""
    command = [program(), *arguments]
    try:
        run = subprocess.run(command, capture_output=True, text=True, timeout=_PROGRAM_TIMEOUT)
    except (OSError, subprocess.TimeoutExpired) as error:
        raise PrinterError(f"{what}: {command[0]} could not be run: {error}") from None
    if run.returncode != 0:
        said = (run.stderr or run.stdout).strip().splitlines()
        reason = said[0] if said else f"exit status {run.returncode}"
        for prefix in ("quillory setup: ", "quillory: "):
            if reason.startswith(prefix):
                reason = reason[len(prefix):]
        if "no printer is set up" in reason or "does not exist" in reason:
            raise NotConfigured(f"{what}: {reason}", 13)
        raise PrinterError(f"{what}: {reason}")
    return run.stdout


def write_configuration(path: str, driver: str, paper: Optional[str], margin: Optional[str],
                        port_arguments: List[str]) -> None:
    """Writes a printer configuration file as ``quillory setup`` does."""
    arguments = ["setup", "--config", path, "--driver", driver]
    if paper is not None:
        arguments += ["--paper", paper]
    if margin is not None:
        arguments += ["--margin", margin]
    run_program(arguments + port_arguments, f"cannot set up {driver}")


def create(prog_id: str) -> Any:
    """The automation object; registers the server first when it is not yet."""
    try:
        return module.Dispatch(prog_id)
    except module.DispatchError as error:
        if "registered" not in str(error):
            raise PrinterError(f"cannot create {prog_id}: {error}") from None
    run_program(["register"], "cannot register the automation server")
    try:
        return module.Dispatch(prog_id)
    except module.DispatchError as error:
        raise PrinterError(f"cannot create {prog_id}: {error}") from None
