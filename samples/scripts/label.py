#!/usr/bin/env python3
"""Prints a shipping label on the configured graphical printer (drv-pcl and
the other raster drivers) at dot positions, through the automation server's
printer object (PressmarkAuto.PressmarkX): a frame, the heading, a rule, the
address lines given on the command line and a delivery note flowed into the
rest of the frame.

Once: build/bin/quillory register, and set up a printer with
build/bin/quillory setup. Then:
    python3 samples/scripts/label.py ["Name" "Street" "Town" ...]
"""
import argparse
import sys

from _script_support import PrinterError, check, load_pressmarkauto

pressmarkauto = load_pressmarkauto()

ADDRESS = ["Ada Byron", "12 Analytical Row", "Marylebone", "London NW1 5LR"]
NOTE = "Fragile: printed matter. Please leave the parcel with a neighbour if nobody answers."
MARGIN = 60   # dots between the page edge and the frame, and inside the frame
SPACING = 10  # dots between lines


def print_label(printer, address):
    printer.OpenByConfig()
    try:
        check(printer, "opening the printer")
        if printer.IsPrinterGraphical() != 1:
            raise PrinterError("the configured printer cannot draw; set up a graphical one (drv-pcl, ...)")
        page_width = printer.GetPageWidth()
        check(printer, "reading the page size")
        left, top = MARGIN, MARGIN
        width = min(page_width - 2 * MARGIN, 1500)
        height = width * 2 // 3
        printer.DrawRectangle(left, top, left + width, top + height)

        printer.SetFont(20, "Arial")
        printer.SetFontOptions(0, 1, 0)
        y = top + MARGIN // 2
        printer.DrawChars("SHIP TO", left + MARGIN, y)
        y += printer.GetCharHeight() + SPACING
        printer.DrawLine(left, y, left + width, y)

        printer.SetFont(14, "Arial")
        printer.SetFontOptions(0, 0, 0)
        line_height = printer.GetCharHeight()
        y += SPACING
        for line in address:
            printer.DrawChars(line, left + MARGIN, y)
            y += line_height + SPACING
        printer.SetFontOptions(1, 0, 0)
        printer.PrintInRect(NOTE, left + MARGIN, y, width - 2 * MARGIN, top + height - MARGIN // 2 - y)
        check(printer, "drawing the label")
        printer.NewPage()
        check(printer, "sending the page")
    finally:
        # Also releases what a failed open left behind.
        printer.Close()
    check(printer, "closing the printer")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("address", nargs="*", help="the address lines (default: a sample address)")
    address = parser.parse_args().address or ADDRESS
    try:
        print_label(pressmarkauto.Dispatch("PressmarkAuto.PressmarkX"), address)
    except (PrinterError, pressmarkauto.DispatchError) as error:
        sys.exit(f"label.py: {error}")
    print("Label printed.")


if __name__ == "__main__":
    main()
