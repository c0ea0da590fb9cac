#!/usr/bin/env python3
"""Prints a shop receipt on the configured printer, line by line, through
the automation server's page object (PressmarkAuto.PageMgrX).

Once: build/bin/quillory register, and set up a printer with
build/bin/quillory setup. Then: python3 samples/scripts/receipt.py
"""
import argparse
import sys

from _script_support import PrinterError, check, load_pressmarkauto

pressmarkauto = load_pressmarkauto()

SHOP = ["QUILLORY CORNER SHOP", "12 Harbour Street"]
# Article, quantity, unit price in cents.
ITEMS = [("Coffee beans 250 g", 2, 749), ("Oat milk 1 l", 1, 229), ("Croissant", 3, 185)]
CENTRE = 1


def money(cents):
    return f"{cents // 100}.{cents % 100:02d}"


def columns(left, right, width):
    """The two texts at the edges of a line of `width` characters."""
    return left + " " * max(1, width - len(left) - len(right)) + right


def print_receipt(pages):
    pages.OpenByConfig()
    try:
        check(pages, "opening the printer")
        width = pages.GetPageWidth()
        for line in SHOP:
            pages.PrintLineJustified(line, CENTRE)
        pages.PrintLine("-" * width)
        total = 0
        for article, quantity, cents in ITEMS:
            total += quantity * cents
            pages.PrintLine(columns(f"{quantity} x {article}", money(quantity * cents), width))
        pages.PrintLine("-" * width)
        pages.PrintLine(columns("TOTAL", money(total), width))
        pages.NewLine()
        pages.PrintLineJustified("Thank you!", CENTRE)
        check(pages, "printing")
        pages.NewPage()
        check(pages, "ending the page")
    finally:
        # Also releases what a failed open left behind.
        pages.Close()
    check(pages, "closing the printer")


def main():
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    try:
        print_receipt(pressmarkauto.Dispatch("PressmarkAuto.PageMgrX"))
    except (PrinterError, pressmarkauto.DispatchError) as error:
        sys.exit(f"receipt.py: {error}")
    print("Receipt printed.")


if __name__ == "__main__":
    main()
