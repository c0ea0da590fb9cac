// What the Python package needs beside the automation objects: the printer a
// script names is set up and used for this process only (its configuration
// file, port settings and output file), the installed drivers, result codes
// in words and the reason of the last failure, the server's registration,
// the renderer for report markup, and barcode symbols as modules for
// printers that draw no barcodes of their own.
#include "pressmarkauto/python/platform_calls.h"

#include "platform/com/com_interfaces.h"
#include "platform/error_detail.h"
#include "platform/loader.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "printer_config/prn_config.h"
#include "printer_setup/driver_catalog.h"
#include "printer_setup/result_text.h"
#include "printer_setup/setup_writer.h"
#include "vellum/layout/barcode_symbol.h"

#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace py = pybind11;

namespace pressmarkauto::python {

namespace {

using PrintMarkup = int (*)(const WCHAR* path, const WCHAR* options);

std::string DeviceRoot() {
  std::vector<char> root(4096);
  if (qyDeviceRoot(root.data(), static_cast<int>(root.size())) < 0)
    throw std::runtime_error("the device root folder cannot be made or its path is too long");
  return root.data();
}

void RedirectDevicePath(const std::string& devicePath, const std::string& hostPath) {
  if (qyRedirectDevicePath(devicePath.c_str(), hostPath.empty() ? nullptr : hostPath.c_str()) != 0)
    throw py::value_error("cannot redirect \"" + devicePath + "\" to \"" + hostPath +
                          "\": the file must be named by an absolute path");
}

void OverrideSetting(const std::string& section, const std::string& key, const std::optional<std::string>& value) {
  if (qyOverridePlatformSetting(section.c_str(), key.c_str(), value ? value->c_str() : nullptr) != 0)
    throw py::value_error("a platform setting needs a section and a key");
}

std::string ErrorDetail() {
  std::vector<char> text(2048);
  const int length = qyGetErrorDetail(text.data(), static_cast<int>(text.size()));
  return length > 0 ? std::string(text.data()) : std::string();
}

void ForgetErrorDetail() { qySetErrorDetail(nullptr); }

// Prints a markup file through the renderer, loaded on first use so that a
// script that only draws does not load it. Returns the renderer's result.
int PrintMarkupFile(const std::string& path, const std::string& options) {
  static PrintMarkup print = [] {
    QyLibrary renderer = qyLoadLibrary("libvellum");
    return renderer ? reinterpret_cast<PrintMarkup>(qyGetProcAddress(renderer, "VellumPrintHTMLEx")) : nullptr;
  }();
  if (!print) throw std::runtime_error("the renderer libvellum.so cannot be loaded");
  const std::u16string widePath = quillory::FromUtf8(path);
  const std::u16string wideOptions = quillory::FromUtf8(options);
  py::gil_scoped_release release; // printing waits for the printer
  return print(widePath.c_str(), wideOptions.c_str());
}

// The symbol's modules as (columns, rows, linear, modules, text): modules
// row by row, one byte a module, 1 dark. None when the data does not fit the
// symbology; a ValueError when the kind is not known.
py::object BarcodeModules(const std::string& kind, const std::string& data) {
  const quillory::vellum::BarcodeKind* found = quillory::vellum::FindBarcodeKind(kind);
  if (!found) throw py::value_error("unknown barcode kind \"" + kind + "\"");
  auto symbol = quillory::vellum::EncodeBarcode(*found, quillory::FromUtf8(data));
  if (!symbol) return py::none();
  py::bytes modules(reinterpret_cast<const char*>(symbol->modules.data()), symbol->modules.size());
  return py::make_tuple(symbol->columns, symbol->rows, symbol->linear, modules, quillory::ToUtf8(symbol->humanText));
}

// (name, driver type number, two-dimensional) of every kind the renderer knows.
std::vector<py::tuple> BarcodeKindList() {
  std::vector<py::tuple> kinds;
  for (const auto& kind : quillory::vellum::BarcodeKinds())
    kinds.push_back(py::make_tuple(std::string(kind.name), kind.driverType, kind.matrix));
  return kinds;
}

// Writes the printer configuration file `path` from the choices, as every
// set-up front end does; "prnt.cfg" stands for that file afterwards.
// Returns (fault, reason, warnings): fault 0 when it was written.
py::tuple WriteSetup(const std::string& path, const std::string& driver, const std::optional<std::string>& paper,
                     const std::optional<std::string>& margin, int portType, const std::optional<std::string>& portName,
                     const std::optional<std::string>& baudRate, const std::optional<std::string>& address,
                     const std::optional<std::string>& port) {
  RedirectDevicePath(quillory::kConfigFileName, path);
  quillory::setup::PrinterChoices choices{driver, paper, margin, portType, portName, baudRate, address, port};
  const quillory::setup::SetupOutcome outcome = quillory::setup::WritePrinterSetup(choices);
  return py::make_tuple(static_cast<int>(outcome.fault), outcome.reason, outcome.warnings);
}

// The driver library the configuration "prnt.cfg" stands for names, or None
// when there is no readable configuration.
std::optional<std::string> ConfiguredDriver() {
  quillory::PrnConfig config;
  if (!quillory::ReadConfig(&config)) return std::nullopt;
  return quillory::setup::DriverDisplayName(quillory::ToUtf8(config.driverLibrary));
}

// (library, printer name, papers, margins) of every installed driver.
std::vector<py::tuple> Drivers() {
  std::vector<py::tuple> drivers;
  for (const auto& d : quillory::setup::ListDrivers())
    drivers.push_back(py::make_tuple(d.library, d.printerName, d.papers, d.margins));
  return drivers;
}

// Registers the automation server installed beside the libraries; "" when
// that worked, else why not.
std::string RegisterServer() {
  QyLibrary server = qyLoadLibrary("PressmarkAuto");
  if (!server) return "the automation server PressmarkAuto.so cannot be loaded";
  auto call = reinterpret_cast<PFN_DllRegisterServer>(qyGetProcAddress(server, "DllRegisterServer"));
  const HRESULT hr = call ? call() : CO_E_ERRORINDLL;
  qyFreeLibrary(server);
  return FAILED(hr) ? "registering the automation server PressmarkAuto.so failed" : "";
}

} // namespace

void AddPlatformCalls(py::module_& m) {
  m.def("_write_setup", &WriteSetup, py::arg("path"), py::arg("driver"), py::arg("paper"), py::arg("margin"),
        py::arg("port_type"), py::arg("port_name"), py::arg("baud_rate"), py::arg("address"), py::arg("port"),
        "Writes a printer configuration file; (fault, reason, warnings), fault 0 when written.");
  m.def("_configured_driver", &ConfiguredDriver, "The driver the printer configuration names, or None.");
  m.def("_drivers", &Drivers, "The installed drivers: (library, printer, papers, margins).");
  m.def("_result_text", &quillory::setup::MeaningOfResult, py::arg("code"), "What a result code means.");
  m.def("_register_server", &RegisterServer, "Registers the automation server; \"\" or why it failed.");
  m.def("_device_root", &DeviceRoot, "Host path of the device root folder.");
  m.def("_redirect_device_path", &RedirectDevicePath, py::arg("device_path"), py::arg("host_path"),
        "Makes a device path (\"prnt.cfg\", \"Testout.txt\") stand for a host file in this process; "
        "an empty host path removes that.");
  m.def("_override_setting", &OverrideSetting, py::arg("section"), py::arg("key"), py::arg("value"),
        "Sets a platform setting for this process only; None removes the override.");
  m.def("_error_detail", &ErrorDetail, "Why the last operation on this thread failed, or \"\".");
  m.def("_forget_error_detail", &ForgetErrorDetail, "Forgets the reason of the last failure.");
  m.def("_print_markup", &PrintMarkupFile, py::arg("path"), py::arg("options") = std::string(),
        "Prints a report markup file through the renderer; returns its result code.");
  m.def("_barcode_modules", &BarcodeModules, py::arg("kind"), py::arg("data"),
        "The modules of a barcode symbol, or None when the data does not fit.");
  m.def("_barcode_kinds", &BarcodeKindList, "The barcode kinds: (name, driver type, two-dimensional).");
}

} // namespace pressmarkauto::python
