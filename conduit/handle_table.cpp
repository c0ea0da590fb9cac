#include "conduit/handle_table.h"

namespace quillory::conduit {

Port::~Port() {
  // A port released without OutLibClose still ends its connection.
  if (transport && transport->IsOpen()) transport->Close();
}

HandleTable& HandleTable::Instance() {
  static HandleTable table;
  return table;
}

OutLibHandle HandleTable::Add(std::shared_ptr<Port> port) {
  std::lock_guard lock(mutex_);
  // Walk forward from the last handle given out, skipping 0 and handles in
  // use; the table can never hold every 32-bit value, but stay bounded anyway.
  for (uint64_t tries = 0; tries < 0x100000000ull; ++tries) {
    OutLibHandle candidate = next_++;
    if (candidate == 0 || ports_.count(candidate)) continue;
    ports_.emplace(candidate, std::move(port));
    return candidate;
  }
  return 0;
}

std::shared_ptr<Port> HandleTable::Find(OutLibHandle handle) {
  std::lock_guard lock(mutex_);
  auto it = ports_.find(handle);
  return it == ports_.end() ? nullptr : it->second;
}

std::shared_ptr<Port> HandleTable::Remove(OutLibHandle handle) {
  std::lock_guard lock(mutex_);
  auto it = ports_.find(handle);
  if (it == ports_.end()) return nullptr;
  std::shared_ptr<Port> port = std::move(it->second);
  ports_.erase(it);
  return port;
}

} // namespace quillory::conduit
