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


# What the printer results mean, in the words a user needs.
RESULT_MEANINGS = {
    1: "the driver was given no job",
    2: "no print job is open",
    3: "a print job is already open",
    5: "the printer could not carry it out (memory, an image or text that did not fit)",
    7: "the printer's port failed: the printer could not be reached or did not take the data; check that "
       "it is turned on, connected and loaded with paper",
    9: "the printer does not support it",
    10: "the printer does not support that option or barcode",
    13: "the printer driver could not be loaded; set up a printer with `quillory setup`",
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


def check(printer, what):
    """Raises PrinterError when the object's last call did not give 0."""
    result = printer.GetLastError()
    if result != 0:
        meaning = RESULT_MEANINGS.get(result, "printing failed")
        raise PrinterError(f"{what} failed with the printer result {result}: {meaning}")
