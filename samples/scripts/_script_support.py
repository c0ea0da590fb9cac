"""What the sample scripts share: finding the pressmarkauto module, and
turning a printer result other than 0 into an error that names the step.

An installed module, or one on PYTHONPATH, is used as it is; otherwise the
module built in the source tree (build/python) is used, so the samples run
straight from a checkout after the README's build command.
"""
import os
import sys


def load_pressmarkauto():
    try:
        import pressmarkauto
        return pressmarkauto
    except ImportError:
        pass
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, os.path.normpath(os.path.join(here, os.pardir, os.pardir, "build", "python")))
    try:
        import pressmarkauto
        return pressmarkauto
    except ImportError as error:
        sys.exit(f"{os.path.basename(sys.argv[0])}: the pressmarkauto module was not found ({error}); "
                 "build the project (cmake --build build) or set PYTHONPATH to the folder that holds it")


class PrinterError(Exception):
    pass


def check(printer, what):
    """Raises PrinterError when the object's last call did not give 0."""
    result = printer.GetLastError()
    if result != 0:
        raise PrinterError(f"{what} failed with the printer result {result}")
