#include "tools/quillory/setup_command.h"

#include "platform/text.h"
#include "printer_config/prn_config.h"
#include "tools/quillory/driver_catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace quillory::cli {

namespace {

void PrintUsage() {
  std::puts(
      "usage: quillory setup                      list the printer drivers and their choices\n"
      "       quillory setup --show               show the current printer configuration\n"
      "       quillory setup --driver NAME [--paper P] [--margin M] [--port-type 0-5]\n"
      "                      [--port-name COMn] [--baud N] [--address HOST] [--port N]\n"
      "                                           write prnt.cfg (paper and margin must be\n"
      "                                           ones the driver lists; default: its first)");
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "\"" : ", \"") + item + "\"";
  return out;
}

int ListAll() {
  auto drivers = ListDrivers();
  if (drivers.empty()) {
    std::fprintf(stderr, "quillory setup: no printer driver libraries were found\n");
    return 1;
  }
  for (const auto& d : drivers) {
    std::printf("%s\n  printer: %s (version %s)\n  papers:  %s\n  margins: %s\n  modes:   %s\n", d.library.c_str(),
                d.printerName.c_str(), d.version.c_str(), Joined(d.papers).c_str(), Joined(d.margins).c_str(),
                Joined(d.modes).c_str());
  }
  return 0;
}

int Show() {
  PrnConfig config;
  if (!ReadConfig(&config)) {
    std::fprintf(stderr, "quillory setup: there is no readable printer configuration (prnt.cfg)\n");
    return 1;
  }
  auto u = [](const std::u16string& s) { return ToUtf8(s); };
  std::printf("version:        %s\ndriver:         %s\npaper:          %s\nmargin:         %s\n"
              "port type:      %d\nport name:      %s\nbaud rate:      %s\nremote address: %s\nremote port:    %s\n",
              u(config.version).c_str(), u(config.driverLibrary).c_str(), u(config.paperName).c_str(),
              u(config.leftMargin).c_str(), config.portType, u(config.portName).c_str(), u(config.baudRate).c_str(),
              u(config.remoteAddress).c_str(), u(config.remotePort).c_str());
  return 0;
}

std::optional<int> ParsePortType(const std::string& text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '5') return std::nullopt;
  return text[0] - '0';
}

} // namespace

int RunSetup(int argc, char** argv) {
  if (argc <= 0) return ListAll();
  std::map<std::string, std::string> options;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--show") return Show();
    if (arg == "--help" || arg == "-h") {
      PrintUsage();
      return 0;
    }
    static const char* kKnown[] = {"--driver", "--paper", "--margin", "--port-type", "--port-name", "--baud", "--address",
                                   "--port"};
    if (std::find_if(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return arg == k; }) ==
        std::end(kKnown)) {
      std::fprintf(stderr, "quillory setup: unknown option %s\n", arg.c_str());
      PrintUsage();
      return 2;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "quillory setup: %s needs a value\n", arg.c_str());
      return 2;
    }
    options[arg] = argv[++i];
  }
  if (!options.count("--driver")) {
    std::fprintf(stderr, "quillory setup: --driver is required to write a configuration\n");
    return 2;
  }
  DriverDescription driver;
  if (!DescribeDriver(options["--driver"], &driver)) {
    std::fprintf(stderr, "quillory setup: the driver library \"%s\" cannot be loaded\n", options["--driver"].c_str());
    return 1;
  }
  auto choose = [&](const char* option, const std::vector<std::string>& offered, const char* what,
                    std::string* chosen) {
    if (!options.count(option)) {
      *chosen = offered.empty() ? std::string{} : offered.front();
      return true;
    }
    *chosen = options[option];
    if (std::find(offered.begin(), offered.end(), *chosen) != offered.end()) return true;
    std::fprintf(stderr, "quillory setup: %s does not offer the %s \"%s\"; it offers %s\n", driver.library.c_str(),
                 what, chosen->c_str(), Joined(offered).c_str());
    return false;
  };
  std::string paper, margin;
  if (!choose("--paper", driver.papers, "paper", &paper) || !choose("--margin", driver.margins, "margin", &margin))
    return 1;
  PrnConfig config;
  ReadConfig(&config); // keep what the new choices do not replace
  config.driverLibrary = FromUtf8(driver.library + ".dll");
  config.paperName = FromUtf8(paper);
  config.leftMargin = FromUtf8(margin);
  if (options.count("--port-type")) {
    auto type = ParsePortType(options["--port-type"]);
    if (!type) {
      std::fprintf(stderr, "quillory setup: the port type must be a number from 0 to 5\n");
      return 2;
    }
    config.portType = *type;
  }
  if (options.count("--port-name")) config.portName = FromUtf8(options["--port-name"]);
  if (config.portName.empty()) config.portName = u"COM1";
  if (options.count("--baud")) config.baudRate = FromUtf8(options["--baud"]);
  if (config.baudRate.empty()) config.baudRate = u"9600";
  if (options.count("--address")) config.remoteAddress = FromUtf8(options["--address"]);
  if (options.count("--port")) config.remotePort = FromUtf8(options["--port"]);
  if (!WriteConfig(config)) {
    std::fprintf(stderr, "quillory setup: prnt.cfg cannot be written\n");
    return 1;
  }
  std::printf("Printer set up: %s, paper \"%s\", margin \"%s\", port type %d\n", driver.printerName.c_str(),
              paper.c_str(), margin.c_str(), config.portType);
  return 0;
}

} // namespace quillory::cli
