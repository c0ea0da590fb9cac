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
  } else if (g_locks.load() > 0) {
    --g_locks;
  }
}

bool CanUnloadNow() { return g_objects.load() == 0 && g_locks.load() == 0; }

} // namespace pressmarkauto
