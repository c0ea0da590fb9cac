"""The module as a scripting host: methods by name, out-parameters as
return values, and dispatch errors as Python exceptions."""
import unittest

import pressmarkauto
from automation_case import AutomationCase, quillory

DISP_E_BADPARAMCOUNT = 0x8002000E
DISP_E_TYPEMISMATCH = 0x80020005
DISP_E_OVERFLOW = 0x8002000A


class ScriptingHost(AutomationCase):
    def setUp(self):
        super().setUp()
        quillory("setup", "--driver", "drv-lineprinter", "--paper", "8.5 x 11", "--port-type", "4")
        self.pages = pressmarkauto.Dispatch("PressmarkAuto.PageMgrX")

    def written(self):
        with open(self.path("Testout.txt"), "rb") as f:
            return f.read()

    def test_out_parameters_come_back_as_return_values(self):
        self.assertEqual(self.pages.GetLastError(), 0)
        self.pages.OpenByConfig()
        self.assertEqual(self.pages.GetLastError(), 0)
        self.assertEqual((self.pages.GetPageWidth(), self.pages.GetPageHeight()), (79, 60))
        self.assertEqual(self.pages.IsPrinterGraphical(), 0)
        self.assertIsNone(self.pages.PrintLine("one"))
        self.pages.Close()
        printer = pressmarkauto.Dispatch("PressmarkAuto.PressmarkX")
        printer.OpenByConfig()
        self.assertEqual(printer.GetPageWidth(), 2370)
        printer.Close()

    def test_method_names_are_found_without_regard_to_case(self):
        self.pages.openbyconfig()
        self.pages.PRINTLINE("two")
        self.pages.Close()
        self.assertEqual(self.written(), b"two\r\n")
        self.assertIn("PrintLineJustified", dir(self.pages))

    def test_bytes_are_written_as_they_are(self):
        self.pages.OpenByConfig()
        self.pages.Write(b"\x1b@\x00raw", 6)
        self.pages.Write(bytearray(b"!"), 1)
        self.pages.Close()
        self.assertEqual(self.written(), b"\x1b@\x00raw!")

    def test_a_wrong_argument_count_raises_the_dispatch_error(self):
        with self.assertRaises(pressmarkauto.DispatchError) as raised:
            self.pages.PrintLine("a", "b")
        self.assertEqual(raised.exception.hresult, DISP_E_BADPARAMCOUNT)
        self.assertIn("DISP_E_BADPARAMCOUNT", str(raised.exception))
        self.assertIn("PrintLine", str(raised.exception))
        with self.assertRaises(pressmarkauto.DispatchError) as raised:
            self.pages.GetPageWidth(1, 2)
        self.assertEqual(raised.exception.hresult, DISP_E_BADPARAMCOUNT)

    def test_a_wrong_argument_type_names_the_argument(self):
        with self.assertRaises(pressmarkauto.DispatchError) as raised:
            self.pages.PrintParagraph("text", "4")
        self.assertEqual(raised.exception.hresult, DISP_E_TYPEMISMATCH)
        self.assertEqual(raised.exception.argument, 1)
        with self.assertRaises(pressmarkauto.DispatchError) as raised:
            self.pages.Write(b"ab", 3)
        self.assertEqual(raised.exception.hresult, DISP_E_OVERFLOW)
        with self.assertRaises(ValueError):
            self.pages.SetOption(50, 1 << 40)
        with self.assertRaises(TypeError):
            self.pages.PrintLine(1.5)
        with self.assertRaises(TypeError):
            self.pages.PrintLine(bstrText="x")

    def test_methods_without_a_job_only_set_the_last_result(self):
        self.pages.PrintLine("lost")
        self.assertEqual(self.pages.GetLastError(), 2)
        self.assertIsNone(self.pages.GetPageWidth())
        self.assertEqual(self.pages.GetPrinterStatus(), 0)
        self.pages.OpenByConfig()
        self.pages.OpenByConfig()
        self.assertEqual(self.pages.GetLastError(), 3)
        self.pages.Close()

    def test_unknown_names_are_attribute_errors_and_unknown_classes_dispatch_errors(self):
        with self.assertRaises(AttributeError):
            self.pages.PrintPoem
        with self.assertRaises(pressmarkauto.DispatchError) as raised:
            pressmarkauto.Dispatch("PressmarkAuto.Nothing")
        self.assertIn("quillory register", str(raised.exception))
        with self.assertRaises(pressmarkauto.DispatchError):
            pressmarkauto.Dispatch("{00000000-0000-0000-0000-000000000000}")
        created = pressmarkauto.Dispatch("{45726379-C007-48C8-ADB6-32F05971AF6E}")
        self.assertEqual(created.GetLastError(), 0)


if __name__ == "__main__":
    unittest.main()
