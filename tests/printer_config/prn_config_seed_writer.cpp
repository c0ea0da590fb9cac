// Writes the records the prnt.cfg tests read into a folder, the fuzzer's seed
// corpus: the sample configuration as the set-up command writes it, a serial
// one whose long paper name takes the 16-bit length form, and the older
// 8-bit version. Usage: prn_config_seed_writer <folder>
#include "printer_config/prn_config.h"
#include "tests/printer_config/sample_configs.h"
#include "tests/support/seed_files.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  const quillory::PrnConfig tcp = quillory::test::SampleConfig();
  quillory::PrnConfig serial = tcp;
  serial.driverLibrary = u"drv-panasonic-raster.dll";
  serial.portType = 3;
  serial.paperName = std::u16string(300, u'x');
  const std::vector<quillory::test::SeedFile> seeds = {
      {"tcp.cfg", quillory::SerializeConfig(tcp)},
      {"serial-long-paper.cfg", quillory::SerializeConfig(serial)},
      {"version-1.00.cfg", quillory::test::OlderVersionRecord()},
  };
  return quillory::test::WriteSeedFiles(argc, argv, seeds);
}
