#include "pressmarkauto/server_lifetime.h"

#include <atomic>

namespace pressmarkauto {

namespace {
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};
} // namespace

void ObjectCreated() { ++g_objects; }
void ObjectDestroyed() { --g_objects; }

void LockServer(bool lock) {
  if (lock) {
    ++g_locks;
    return;
  }
  // An unlock without a lock is ignored; the test and the decrement are one
  // step, so two threads unlocking the last lock cannot take it below 0.
  long locks = g_locks.load();
  while (locks > 0 && !g_locks.compare_exchange_weak(locks, locks - 1)) {
  }
}

bool CanUnloadNow() { return g_objects.load() == 0 && g_locks.load() == 0; }

} // namespace pressmarkauto
