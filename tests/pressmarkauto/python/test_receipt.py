"""The receipt sample, run with python3 as a user runs it, prints through
PageMgrX on drv-lineprinter to a printer on a loopback port: the bytes the
printer receives are the receipt's lines exactly."""
import unittest

from automation_case import AutomationCase, LoopbackPrinter, quillory, run_sample, unused_port


def line(text):
    return text.encode() + b"\r\n"


# 79 characters a line on paper "8.5 x 11"; centred lines get (79 - length) / 2 spaces.
EXPECTED = b"".join([
    line(" " * 29 + "QUILLORY CORNER SHOP"),
    line(" " * 31 + "12 Harbour Street"),
    line("-" * 79),
    line("2 x Coffee beans 250 g" + " " * 52 + "14.98"),
    line("1 x Oat milk 1 l" + " " * 59 + "2.29"),
    line("3 x Croissant" + " " * 62 + "5.55"),
    line("-" * 79),
    line("TOTAL" + " " * 69 + "22.82"),
    b"\r\n",
    line(" " * 34 + "Thank you!"),
    b"\x0c",
])




class ReceiptOnALinePrinter(AutomationCase):
    def test_the_printer_receives_the_receipt_byte_for_byte(self):
        printer = LoopbackPrinter()
        quillory("setup", "--driver", "drv-lineprinter", "--paper", "8.5 x 11", "--port-type", "2",
                 "--address", "127.0.0.1", "--port", str(printer.port))
        run = run_sample("receipt.py")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(run.stdout, "Receipt printed.\n")
        self.assertEqual(printer.received(), EXPECTED)

    def test_a_printer_that_is_not_there_is_reported(self):
        quillory("setup", "--driver", "drv-lineprinter", "--paper", "8.5 x 11", "--port-type", "2",
                 "--address", "127.0.0.1", "--port", str(unused_port()))
        run = run_sample("receipt.py")
        self.assertEqual(run.returncode, 1)
        self.assertRegex(run.stderr, r"^receipt\.py: opening the printer failed with the printer result 7: "
                                     r"the printer's port failed: the printer could not be reached.*turned on, "
                                     r"connected.*\n$")

    def test_a_printer_that_is_not_set_up_is_reported_with_what_to_run(self):
        run = run_sample("receipt.py")
        self.assertEqual(run.returncode, 1)
        self.assertIn("receipt.py: opening the printer failed with the printer result 13: "
                      "the printer driver could not be loaded; set up a printer with `quillory setup`", run.stderr)

    def test_without_registration_the_script_says_what_to_run(self):
        quillory("register", "--unregister")
        run = run_sample("receipt.py")
        self.assertEqual(run.returncode, 1)
        self.assertIn("no class is registered as \"PressmarkAuto.PageMgrX\"", run.stderr)
        self.assertIn("quillory register", run.stderr)


if __name__ == "__main__":
    unittest.main()
