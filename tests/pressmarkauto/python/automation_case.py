"""What the Python tests share: each test gets its own device root with the
automation server registered, runs the build's `quillory` and the sample
scripts as a user would, and can stand up a printer on a loopback port."""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

QUILLORY = os.environ["QUILLORY_PROGRAM"]
SAMPLES = os.environ["QUILLORY_SAMPLES"]


def program_environment():
    """The environment for a program of the build (not the interpreter): a
    sanitizer build preloads its runtime into the interpreter, and a program
    that carries the runtime itself must not get a second one."""
    return {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "PYTHONMALLOC")}


def quillory(*args, check=True):
    run = subprocess.run([QUILLORY, *args], capture_output=True, text=True, timeout=120, env=program_environment())
    if check and run.returncode != 0:
        raise AssertionError(f"quillory {' '.join(args)} exited with {run.returncode}: {run.stdout}{run.stderr}")
    return run


def run_sample(name, *args):
    return subprocess.run([sys.executable, os.path.join(SAMPLES, name), *args], capture_output=True, text=True,
                          timeout=120)


def unused_port():
    """A loopback port that nothing listens on."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class LoopbackPrinter:
    """Accepts one connection on 127.0.0.1 and keeps every byte it receives."""

    def __init__(self):
        self._socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._socket.bind(("127.0.0.1", 0))
        self._socket.listen(1)
        self._socket.settimeout(30)
        self.port = self._socket.getsockname()[1]
        self._received = bytearray()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        try:
            connection, _ = self._socket.accept()
        except OSError:
            return
        with connection:
            connection.settimeout(30)
            while True:
                chunk = connection.recv(65536)
                if not chunk:
                    break
                self._received += chunk

    def received(self):
        """The bytes of the connection, once the printer side closed it."""
        self._thread.join(timeout=30)
        self._socket.close()
        return bytes(self._received)


class AutomationCase(unittest.TestCase):
    def setUp(self):
        self._root = tempfile.TemporaryDirectory(prefix="quillory-python-test-")
        self.root = self._root.name
        self._saved_root = os.environ.get("QUILLORY_DEVICE_ROOT")
        os.environ["QUILLORY_DEVICE_ROOT"] = self.root
        quillory("register")

    def tearDown(self):
        if self._saved_root is None:
            os.environ.pop("QUILLORY_DEVICE_ROOT", None)
        else:
            os.environ["QUILLORY_DEVICE_ROOT"] = self._saved_root
        self._root.cleanup()

    def path(self, name):
        return os.path.join(self.root, name)
