"""The quillory package as a script uses it: printers by address, drawing by
name, exceptions for every failure, and `with` blocks that always close the
job. Streams are read back with the project's decoders (`quillory
preview`) and the barcodes with zbar, never with the code that drew them."""
import os
import re
import subprocess
import sys
import tempfile

import pytest

import quillory
from automation_case import LoopbackPrinter, program_environment, quillory as run_quillory, unused_port
from page_png import Page

ROOT = os.environ["QUILLORY_DEVICE_ROOT"]


def preview(stream_path, language):
    """The pages of a stream as decoded pictures."""
    out = stream_path + ".png"
    run_quillory("preview", stream_path, "--language", language, "-o", out)
    folder = os.path.dirname(out)
    stem = os.path.splitext(os.path.basename(out))[0]
    pages = sorted(name for name in os.listdir(folder)
                   if name == os.path.basename(out) or re.fullmatch(re.escape(stem) + r"-\d+\.png", name))
    return [os.path.join(folder, name) for name in pages]


def barcodes(png):
    """What zbar reads off a page, run without the sanitizer runtime that the
    sanitizer build preloads into the tests."""
    plain = program_environment()
    plain.pop("ASAN_OPTIONS", None)
    found = subprocess.run(["zbarimg", "-q", png], capture_output=True, text=True, timeout=60, env=plain)
    return sorted(found.stdout.split("\n")[:-1]) if found.returncode == 0 else []


@pytest.fixture
def folder():
    with tempfile.TemporaryDirectory(prefix="quillory-package-") as path:
        yield path


def write_receipt(p):
    p.text("QUILLORY CORNER SHOP", align="center", size=14, bold=True)
    p.row("2 x Coffee beans 250 g", "14.98")
    p.line()
    p.row("TOTAL", "14.98", bold=True)
    p.barcode("R-000123", kind="code128")
    p.qr("https://shop.example/r/000123")
    p.cut()
    p.cash_drawer()


def test_a_receipt_reaches_a_star_printer_on_the_network(folder):
    printer = LoopbackPrinter()
    with quillory.Printer(f"tcp://127.0.0.1:{printer.port}", driver="drv-star-tsp") as p:
        assert p.driver == "drv-star-tsp"
        assert p.width == 576
        write_receipt(p)
    stream = printer.received()
    # The page, then the paper cut and the drawer kick between pages.
    assert stream.endswith(b"\x1b\x0c\x04\x1b*rB\x1bd\x02\x07"), stream[-16:]
    path = os.path.join(folder, "receipt.bin")
    with open(path, "wb") as f:
        f.write(stream)
    pages = preview(path, "star")
    assert len(pages) == 1
    assert barcodes(pages[0]) == ["CODE-128:R-000123", "QR-Code:https://shop.example/r/000123"]
    page = Page(pages[0])
    # The centred title: its ink is as far from the left edge as from the right.
    title = [x for y in range(0, 30) for x in range(page.width) if page.ink(x, y)]
    assert title, "no ink where the title is"
    assert abs(min(title) - (page.width - 1 - max(title))) <= 8
    # The rule runs across the page.
    assert any(all(page.ink(x, y) for x in range(0, page.width, 8)) for y in range(page.height))


def test_a_file_address_writes_the_stream_and_never_the_users_configuration(folder):
    target = os.path.join(folder, "receipt.bin")
    with quillory.Printer("file://" + target, driver="drv-star-tsp", paper="58mm x Cont. Feed") as p:
        assert p.width == 384
        write_receipt(p)
    pages = preview(target, "star")
    assert len(pages) == 1
    assert Page(pages[0]).width == 384
    assert barcodes(pages[0]) == ["CODE-128:R-000123", "QR-Code:https://shop.example/r/000123"]
    assert not os.path.exists(os.path.join(ROOT, "prnt.cfg"))
    assert not os.path.exists(os.path.join(ROOT, "Testout.txt"))


def test_a_refused_connection_names_the_host_and_port():
    port = unused_port()
    with pytest.raises(quillory.ConnectionFailed) as raised:
        with quillory.Printer(f"tcp://127.0.0.1:{port}", driver="drv-pcl"):
            pass
    assert raised.value.code == 7
    assert f"127.0.0.1:{port}" in str(raised.value)
    assert quillory.Printer._open_printer is None


def test_an_exception_in_the_block_closes_the_job_and_prints_nothing():
    printer = LoopbackPrinter()
    with pytest.raises(RuntimeError):
        with quillory.Printer(f"tcp://127.0.0.1:{printer.port}", driver="drv-star-tsp") as p:
            p.text("half a receipt")
            raise RuntimeError("the till crashed")
    # received() returns once the printer's side saw the connection closed.
    assert printer.received() == b""
    assert not p.is_open
    # The next job opens again.
    again = LoopbackPrinter()
    with quillory.Printer(f"tcp://127.0.0.1:{again.port}", driver="drv-star-tsp") as p:
        p.text("whole")
    assert again.received().endswith(b"\x1b*rB")


def test_an_oneil_8i_that_is_out_of_paper_raises_before_anything_is_sent(folder):
    capture = os.path.join(folder, "capture.bin")
    simulator = subprocess.Popen([os.environ["QUILLORY_PROGRAM"], "simulate", "oneil-8i", "--port", "0",
                                  "--status", "paper-out", "--capture", capture],
                                 stdout=subprocess.PIPE, text=True, env=program_environment())
    try:
        announced = simulator.stdout.readline()
        port = int(re.search(r"127\.0\.0\.1:(\d+)", announced).group(1))
        with pytest.raises(quillory.OutOfPaper) as raised:
            with quillory.Printer(f"tcp://127.0.0.1:{port}", driver="drv-oneil-8i") as p:
                p.text("never printed")
        assert raised.value.code == 101
        assert "out of paper" in str(raised.value)
    finally:
        simulator.terminate()
        simulator.wait(timeout=30)
    with open(capture, "rb") as f:
        sent = f.read()
    assert b"never printed" not in sent


def test_text_printers_get_their_text_and_no_dots(folder):
    target = os.path.join(folder, "lines.txt")
    with quillory.Printer("file://" + target, driver="drv-lineprinter", paper="8.5 x 11") as p:
        assert p.width == 79
        p.text("RECEIPT", align="center")
        p.text("1 x Tea")
        p.row("TOTAL", "2.50")
        with pytest.raises(quillory.Unsupported):
            p.rect(0, 0, 10, 10)
    with open(target, "rb") as f:
        assert f.read() == b" " * 36 + b"RECEIPT\r\n1 x Tea\r\nTOTAL" + b" " * 70 + b"2.50\r\n\x0c"


def test_cut_and_cash_drawer_on_a_printer_without_them_raise_unsupported(folder):
    with quillory.Printer("file://" + os.path.join(folder, "page.pcl"), driver="drv-pcl") as p:
        p.text("a page")
        with pytest.raises(quillory.Unsupported, match="no paper cutter"):
            p.cut()
        with pytest.raises(quillory.Unsupported, match="no cash drawer"):
            p.cash_drawer()


def test_without_a_printer_set_up_the_error_says_how_to_set_one_up():
    with pytest.raises(quillory.NotConfigured) as raised:
        quillory.Printer().open()
    assert "quillory setup" in str(raised.value)
    assert "quillory.Printer('tcp://" in str(raised.value)


def test_a_report_prints_through_the_renderer(folder):
    target = os.path.join(folder, "report.pcl")
    markup = "<HTML><BODY><P>Invoice 2024-117</P><P>Total 22.82</P></BODY></HTML>"
    with quillory.Printer("file://" + target, driver="drv-pcl") as p:
        p.print_report(markup)
    pages = preview(target, "pcl")
    assert len(pages) == 1
    page = Page(pages[0])
    assert any(page.ink(x, y) for y in range(page.height) for x in range(0, page.width, 4))


def test_a_picture_is_dithered_and_fit_to_the_page(folder):
    Image = pytest.importorskip("PIL.Image")
    grey = Image.new("L", (800, 100), 128)  # wider than the 576-dot roll
    target = os.path.join(folder, "grey.bin")
    with quillory.Printer("file://" + target, driver="drv-star-tsp") as p:
        p.image(grey)
    page = Page(preview(target, "star")[0])
    inked = sum(page.ink(x, y) for y in range(10, 60) for x in range(576))
    assert 0.3 < inked / (50 * 576) < 0.7
    assert page.height >= 60


ADDRESSES = [
    ("tcp://192.0.2.10:9100", {"port_type": 2, "address": "192.0.2.10", "port": "9100"}, {}, {}),
    ("tcp://printer.local", {"port_type": 2, "address": "printer.local", "port": "9100"}, {}, {}),
    ("serial:///dev/ttyUSB0?baud=19200", {"port_type": 3, "port_name": "COM1", "baud_rate": "19200"},
     {("ports", "COM1"): "/dev/ttyUSB0"}, {}),
    ("device:///dev/usb/lp0", {"port_type": 0}, {("ports", "default"): "/dev/usb/lp0"}, {}),
    ("file:///home/shop/receipt.bin", {"port_type": 4}, {}, {"Testout.txt": "/home/shop/receipt.bin"}),
    ("spooler://office", {"port_type": 5}, {("spooler", "command"): "lp -o raw -d office"}, {}),
]


@pytest.mark.parametrize("uri,setup,settings,redirects", ADDRESSES)
def test_addresses_become_port_settings(uri, setup, settings, redirects):
    address = quillory.parse_address(uri)
    assert address.port == setup
    assert address.settings == settings
    assert address.redirects == redirects


@pytest.mark.parametrize("uri,reason", [
    ("tcp://:9100", "needs a host"),
    ("tcp://host:70000", "port"),
    ("serial://dev/ttyUSB0", "absolute path"),
    ("serial:///dev/ttyUSB0?baud=12345", "baud"),
    ("serial:///dev/ttyUSB0?parity=odd", "unknown option"),
    ("file://receipt.bin", "absolute path"),
    ("spooler://office%20-o%20x", "not a print queue name"),
    ("spooler://-doffice", "not a print queue name"),
    ("lpt://1", "unknown kind of address"),
    ("", "a printer address"),
])
def test_bad_addresses_say_what_is_wrong(uri, reason):
    with pytest.raises(ValueError, match=reason):
        quillory.parse_address(uri)


def test_the_driver_list_names_printers_and_papers():
    star = [d for d in quillory.drivers() if d.name == "drv-star-tsp"]
    assert star and star[0].printer == "StarTSP600 Fidelis"
    assert star[0].papers == ["80mm x Cont. Feed", "58mm x Cont. Feed"]


def test_a_serial_printer_on_a_pseudo_terminal(folder):
    capture = os.path.join(folder, "capture.bin")
    simulator = subprocess.Popen([os.environ["QUILLORY_PROGRAM"], "simulate", "oneil-8i", "--pty",
                                  "--capture", capture], stdout=subprocess.PIPE, text=True,
                                 env=program_environment())
    try:
        device = re.search(r" on (/dev/\S+)", simulator.stdout.readline()).group(1)
        with quillory.Printer(f"serial://{device}?baud=9600", driver="drv-oneil-8i") as p:
            assert quillory.status(p).ready
            p.text("SERIAL RECEIPT")
    finally:
        simulator.terminate()
        simulator.wait(timeout=30)
    with open(capture, "rb") as f:
        assert b"SERIAL RECEIPT" in f.read()
    # The device was named for that job only.
    assert not os.path.exists(os.path.join(ROOT, "platform.ini")) or \
        device not in open(os.path.join(ROOT, "platform.ini")).read()


def test_the_receipt_sample_prints_as_a_user_runs_it(folder):
    target = os.path.join(folder, "sample.bin")
    sample = os.path.join(os.environ["QUILLORY_SAMPLES"], "shop_receipt.py")
    run = subprocess.run([sys.executable, sample, "file://" + target], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stdout + run.stderr
    assert run.stdout == "Receipt printed.\n"
    assert barcodes(preview(target, "star")[0]) == ["QR-Code:https://shop.example/r/000123"]
    refused = subprocess.run([sys.executable, sample, f"tcp://127.0.0.1:{unused_port()}"], capture_output=True,
                             text=True, timeout=120)
    assert refused.returncode == 1
    assert "shop_receipt.py: opening on tcp://127.0.0.1:" in refused.stderr
    assert "Connection refused" in refused.stderr


@pytest.mark.parametrize("driver,paper,reason", [
    ("drv-nothing", None, "drv-nothing"),
    ("../drv-pcl", None, "not a driver name|bare|name"),
    ("drv-star-tsp", "A4 (210mm x 297mm)", "80mm x Cont. Feed"),
])
def test_a_printer_that_cannot_be_set_up_says_why_and_sends_nothing(driver, paper, reason):
    with pytest.raises(ValueError, match=reason):
        quillory.Printer("tcp://127.0.0.1:9", driver=driver, paper=paper).open()
    assert quillory.Printer._open_printer is None
    assert not os.path.exists(os.path.join(ROOT, "prnt.cfg"))
