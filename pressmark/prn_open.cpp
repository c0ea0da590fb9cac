// Opening and closing jobs, and the capability query without a job.
#include "pressmark/driver_binding.h"
#include "pressmark/pressmark.h"
#include "printer_config/prn_config.h"

#include "platform/system.h"

using quillory::CurrentDriver;

int PrnOpenByConfig(PrnJob* job) {
  if (!job) return PRN_ERR_NO_JOB;
  int result = quillory::LoadCurrentDriver();
  if (result != PRN_OK) return result;
  if (!CurrentDriver().PrnOpenByConfig) return PRN_ERR_NOT_SUPPORTED;
  return CurrentDriver().PrnOpenByConfig(job);
}

int PrnOpenByConfigWait(PrnJob* job, int attempts, int delaySeconds) {
  if (!job) return PRN_ERR_NO_JOB;
  int result = quillory::LoadCurrentDriver();
  if (result != PRN_OK) return result;
  const auto& driver = CurrentDriver();
  if (!driver.PrnOpenByConfig) return PRN_ERR_NOT_SUPPORTED;
  *job = nullptr;
  if (attempts < 1) attempts = 1;
  for (int attempt = 1;; ++attempt) {
    result = driver.PrnOpenByConfig(job);
    if (result == PRN_OK) return PRN_OK;
    // A failed open may still hand back a job record: release it before
    // the next attempt so nothing leaks and the next open starts clean.
    if (*job && driver.PrnClose) driver.PrnClose(*job);
    *job = nullptr;
    if (attempt >= attempts) return result;
    if (delaySeconds > 0) qySleep(static_cast<uint32_t>(delaySeconds) * 1000u);
  }
}

int PrnClose(PrnJob job) {
  const auto& driver = CurrentDriver();
  if (!driver.library) return PRN_ERR_NOT_OPEN;
  int result = driver.PrnClose ? driver.PrnClose(job) : PRN_ERR_NOT_SUPPORTED;
  quillory::ReleaseCurrentDriver();
  return result;
}

int PrnGetPrintCapExt(PrnPrintCap* cap) {
  if (!cap) return PRN_ERR_FAILED;
  quillory::PrnConfig config;
  quillory::ReadConfig(&config);
  // A load of its own, so an open job's binding is left alone; like every
  // load by a configured name, only a bare file name is taken.
  QyLibrary library = qyLoadNamedLibraryW(config.driverLibrary.c_str());
  if (!library) return PRN_ERR_LOAD_DRIVER;
  auto getPrintCap = reinterpret_cast<PFN_PrnGetPrintCap>(qyGetProcAddress(library, "PrnGetPrintCap"));
  int result = getPrintCap ? getPrintCap(nullptr, cap) : PRN_ERR_NOT_SUPPORTED;
  qyFreeLibrary(library);
  return result;
}
