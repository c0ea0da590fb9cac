// libFuzzer target for what the Panasonic driver makes of the printer's
// answers: the handshake reply, acknowledgements, frames the printer sends
// back and anything else. The port library is replaced by a port defined
// here, whose receives hand out the fuzzer's bytes: before each receive a
// control byte says how many bytes arrive (0xFE: the read fails; 0xFF or
// the end of the input: nothing arrives in time). Writes always succeed.
// The link opens, sends two packets and a barcode, and closes; every result
// must be one the driver contract knows.
#include "drivers/common/driver_contract.h"
#include "drivers/common/panasonic_link.h"
#include "drivers/common/panasonic_packet.h"
#include "platform/system.h"
#include "printer_config/prn_config.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct Replies {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
} g_replies;

bool IsContractResult(int result) {
  switch (result) {
  case PRN_OK: case PRN_ERR_NO_JOB: case PRN_ERR_FAILED: case PRN_ERR_PORT: case PRN_ERR_NOT_SUPPORTED:
  case PRN_ERR_BAD_OPTION: case PRN_ERR_DEVICE: case PRN_ERR_NO_REPLY: case PRN_ERR_PORT_OTHER:
  case quillory::kLinkNotAcknowledged:
    return true;
  default:
    return false;
  }
}

void NoWait(void*, uint32_t) {}

} // namespace

// The port library, as far as the link uses it.
extern "C" {
int OutLibInit(OutLibHandle* handle, int, const char*) {
  *handle = 1;
  return OUTLIB_OK;
}
int OutLibOpen(OutLibHandle) { return OUTLIB_OK; }
int OutLibWrite(OutLibHandle, const unsigned char*, int) { return OUTLIB_OK; }
int OutLibRcvData(OutLibHandle, unsigned char* buffer, int* length, int) {
  const int wanted = *length;
  *length = 0;
  if (g_replies.at >= g_replies.size) return OUTLIB_ERR_TIMEOUT;
  const uint8_t control = g_replies.data[g_replies.at++];
  if (control == 0xFE) return OUTLIB_ERR_READ;
  if (control == 0xFF) return OUTLIB_ERR_TIMEOUT;
  const size_t count = std::min<size_t>({control, static_cast<size_t>(wanted), g_replies.size - g_replies.at});
  if (count == 0) return OUTLIB_ERR_TIMEOUT;
  std::memcpy(buffer, g_replies.data + g_replies.at, count);
  g_replies.at += count;
  *length = static_cast<int>(count);
  return OUTLIB_OK;
}
int OutLibClose(OutLibHandle) { return OUTLIB_OK; }
int OutLibTerm(OutLibHandle) { return OUTLIB_OK; }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A configuration on the TCP port type, so the link runs its handshake, in
  // a device root of this run's own that goes when the run ends.
  static std::string root = (std::filesystem::temp_directory_path() / "panasonic-reply-fuzzer.XXXXXX").string();
  if (!mkdtemp(root.data())) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  });
  setenv("QUILLORY_DEVICE_ROOT", root.c_str(), 1);
  quillory::PrnConfig config;
  config.driverLibrary = u"drv-panasonic-raster.dll";
  config.portType = 2;
  config.remoteAddress = u"127.0.0.1";
  config.remotePort = u"9100";
  if (!quillory::WriteConfig(config)) std::abort();
  qySetSleepHook(NoWait, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_replies = {data, size, 0};
  quillory::PanasonicLink link{};
  const int opened = quillory::LinkOpen(&link);
  if (!IsContractResult(opened)) std::abort();
  if (opened != PRN_OK) return 0;
  const uint8_t payload[24] = {0, 0x80, 0xFF};
  for (int round = 0; round < 2; ++round) {
    const auto packet = quillory::BuildPacket(link, 'P', 'D', payload);
    if (!IsContractResult(quillory::LinkSend(&link, packet))) std::abort();
  }
  if (!IsContractResult(quillory::SendBarcode(&link, size % 19, 0, "123", 50, 1, 2, 1))) std::abort();
  if (link.sequence < 0 || link.sequence > 255) std::abort();
  if (!IsContractResult(quillory::LinkClose(&link))) std::abort();
  return 0;
}
