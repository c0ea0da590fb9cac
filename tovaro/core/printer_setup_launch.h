#pragma once
// "Printer Setup...": starts the printer set-up program from the program
// files folder ("Quillory\\Setdeck.exe", mapped onto the installed
// `setdeck`), without waiting for it. A program that cannot be started is
// ignored; the result says whether it started (0) or not (-1).
namespace quillory::tovaro {
int LaunchPrinterSetup();
}
