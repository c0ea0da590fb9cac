"""Drawing through PressmarkX on drv-pcl with its stream written to the
file port: the page, decoded from the stream by `quillory preview`, shows
what the script drew where it drew it."""
import os
import unittest

import pressmarkauto
from automation_case import AutomationCase, quillory, run_sample
from page_png import Page


class DrawingOnPcl(AutomationCase):
    def setUp(self):
        super().setUp()
        quillory("setup", "--driver", "drv-pcl", "--paper", "Letter (8.5 x 11)", "--port-type", "4")

    def decoded_page(self):
        quillory("preview", self.path("Testout.txt"), "-o", self.path("page.png"))
        return Page(self.path("page.png"))

    def test_text_drawn_by_a_script_is_on_the_page_where_it_was_drawn(self):
        p = pressmarkauto.Dispatch("PressmarkAuto.PressmarkX")
        p.OpenByConfig()
        self.assertEqual(p.GetLastError(), 0)
        self.assertEqual(p.IsPrinterGraphical(), 1)
        p.SetFont(12, "Courier New")
        width = p.GetCharsWidth("Hello", 5)
        height = p.GetCharHeight()
        self.assertGreater(width, 0)
        self.assertGreater(height, 0)
        p.DrawChars("Hello", 300, 200)
        p.NewPage()
        p.Close()
        self.assertEqual(p.GetLastError(), 0)

        page = self.decoded_page()
        left, top, right, bottom = page.ink_box()
        self.assertGreaterEqual(left, 300)
        self.assertGreaterEqual(top, 200)
        self.assertLessEqual(right, 300 + width)
        self.assertLessEqual(bottom, 200 + height)
        self.assertGreater(right - left, width * 0.8)
        # Five letters in the cells of a fixed-pitch face: five groups of inked columns.
        self.assertEqual(len(page.dark_runs(left, top, right, bottom)), 5)

    def test_the_label_sample_draws_a_closed_frame_with_its_text_inside(self):
        run = run_sample("label.py", "Grace Hopper", "1 Compiler Way")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(run.stdout, "Label printed.\n")
        page = self.decoded_page()
        left, top, right, bottom = page.ink_box()
        self.assertGreater(right - left, 500)
        for x in range(left, right):
            self.assertTrue(page.ink(x, top) and page.ink(x, bottom - 1), f"the frame is open at x {x}")
        for y in range(top, bottom):
            self.assertTrue(page.ink(left, y) and page.ink(right - 1, y), f"the frame is open at y {y}")
        inside = page.count_ink(left + 2, top + 2, right - 2, bottom - 2)
        self.assertGreater(inside, 5000)

    def test_the_label_sample_refuses_a_printer_that_cannot_draw(self):
        quillory("setup", "--driver", "drv-lineprinter", "--port-type", "4")
        run = run_sample("label.py")
        self.assertEqual(run.returncode, 1)
        self.assertIn("label.py: the configured printer cannot draw", run.stderr)
        self.assertFalse(os.path.exists(self.path("Testout.txt")) and os.path.getsize(self.path("Testout.txt")) > 0)


if __name__ == "__main__":
    unittest.main()
