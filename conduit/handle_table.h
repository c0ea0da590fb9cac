#pragma once
// The process-wide table of port handles. A handle is a 32-bit number that is
// never 0 and is not handed out again soon after it is released, so a stale
// handle is reported as unknown instead of reaching another job's port.
#include "conduit/transport.h"
#include "interfaces/outlib.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace quillory::conduit {

// One initialised port: its transport and the lock that keeps the calls on
// it in sequence.
struct Port {
  explicit Port(std::unique_ptr<Transport> t) : transport(std::move(t)) {}
  ~Port();
  std::mutex mutex;
  std::unique_ptr<Transport> transport;
};

class HandleTable {
public:
  static HandleTable& Instance();

  // Returns the new handle, or 0 when no handle is free.
  OutLibHandle Add(std::shared_ptr<Port> port);
  // The port behind handle, or null. The shared pointer keeps the port alive
  // for a call that runs while another thread releases the handle.
  std::shared_ptr<Port> Find(OutLibHandle handle);
  // Takes the port out of the table; null when the handle is unknown.
  std::shared_ptr<Port> Remove(OutLibHandle handle);

private:
  std::mutex mutex_;
  std::unordered_map<OutLibHandle, std::shared_ptr<Port>> ports_;
  OutLibHandle next_ = 1;
};

} // namespace quillory::conduit
