#!/usr/bin/env python3
"""Prints a shop receipt with the quillory package: a Star receipt printer
on the network by default, or any printer address and driver.

    python3 samples/scripts/shop_receipt.py tcp://192.0.2.10:9100
    python3 samples/scripts/shop_receipt.py file:///tmp/receipt.bin --driver drv-star-tsp
"""
import argparse
import sys

try:
    import quillory
except ImportError:
    import os
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "build", "python"))
    import quillory

ITEMS = [("Coffee beans 250 g", 2, 7.49), ("Oat milk 1 l", 1, 2.29), ("Croissant", 3, 1.85)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("address", help="where the printer is: tcp://HOST:9100, serial:///dev/ttyUSB0, file:///PATH")
    parser.add_argument("--driver", default="drv-star-tsp", help="the printer's driver (default: drv-star-tsp)")
    args = parser.parse_args()
    total = sum(quantity * price for _, quantity, price in ITEMS)
    try:
        with quillory.Printer(args.address, driver=args.driver) as p:
            p.text("QUILLORY CORNER SHOP", align="center", size=14, bold=True)
            for article, quantity, price in ITEMS:
                p.row(f"{quantity} x {article}", f"{quantity * price:.2f}")
            p.line()
            p.row("TOTAL", f"{total:.2f}", bold=True)
            p.qr("https://shop.example/r/000123")
            p.cut()
    except (quillory.PrinterError, ValueError) as error:
        sys.exit(f"shop_receipt.py: {error}")
    print("Receipt printed.")


if __name__ == "__main__":
    main()
