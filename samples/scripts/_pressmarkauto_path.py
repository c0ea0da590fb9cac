"""Finds the pressmarkauto module for the sample scripts.

An installed module, or one on PYTHONPATH, is used as it is; otherwise the
module built in the source tree (build/python) is used, so the samples run
straight from a checkout after the README's build command.
"""
import os
import sys


def load():
    try:
        import pressmarkauto
        return pressmarkauto
    except ImportError:
        pass
    here = os.path.dirname(os.path.abspath(__file__))
    built = os.path.join(here, os.pardir, os.pardir, "build", "python")
    sys.path.insert(0, os.path.normpath(built))
    try:
        import pressmarkauto
        return pressmarkauto
    except ImportError as error:
        sys.exit(f"{os.path.basename(sys.argv[0])}: the pressmarkauto module was not found ({error}); "
                 "build the project (cmake --build build) or set PYTHONPATH to the folder that holds it")
