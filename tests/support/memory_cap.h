#pragma once
// Caps this process's address space for a death test's child, so that an
// allocation beyond the cap fails as it would on a machine short of memory.
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace quillory::test {

// AddressSanitizer reserves terabytes of address space for its own
// bookkeeping, so no cap can be set under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Allows at most `headroom` more bytes of address space than are in use now;
// does nothing under AddressSanitizer.
inline void CapAddressSpace(rlim_t headroom) {
  if (kAddressSanitizer) return;
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
  const rlimit limit{cap, cap};
  setrlimit(RLIMIT_AS, &limit);
}

}  // namespace quillory::test
