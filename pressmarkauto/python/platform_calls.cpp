// What the Python package needs of the platform beside the automation
// objects: the printer a script names is used for this process only (its
// configuration file, port settings and output file), the reason of the last
// failure, the renderer for report markup, and barcode symbols as modules
// for printers that draw no barcodes of their own.
#include "pressmarkauto/python/platform_calls.h"

#include "platform/error_detail.h"
#include "platform/loader.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/text.h"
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

} // namespace

void AddPlatformCalls(py::module_& m) {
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
