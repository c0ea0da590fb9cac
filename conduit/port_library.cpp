// The exported OutLib* calls: look the handle up, keep calls on one port in
// sequence, and turn every failure (allocation included) into a result code.
#include "conduit/handle_table.h"
#include "conduit/port_factory.h"
#include "interfaces/outlib.h"

#include <algorithm>
#include <climits>
#include <new>

using quillory::conduit::HandleTable;
using quillory::conduit::Port;
using quillory::conduit::Transport;

namespace {

// Runs body(port) under the port's lock; unknown handles and exceptions
// become codes.
template <typename Body>
int WithPort(OutLibHandle handle, Body body) noexcept {
  try {
    std::shared_ptr<Port> port = HandleTable::Instance().Find(handle);
    if (!port) return OUTLIB_ERR_BAD_HANDLE;
    std::lock_guard lock(port->mutex);
    return body(*port->transport);
  } catch (const std::bad_alloc&) {
    return OUTLIB_ERR_NO_MEMORY;
  } catch (...) {
    return OUTLIB_ERR_BAD_PARAMETER;
  }
}

} // namespace

int OutLibInit(OutLibHandle* handle, int portType, const char* openString) {
  if (!handle) return OUTLIB_ERR_BAD_HANDLE;
  *handle = 0;
  try {
    std::unique_ptr<Transport> transport;
    if (int result = quillory::conduit::CreateTransport(portType, openString, &transport); result != OUTLIB_OK) {
      return result;
    }
    OutLibHandle added = HandleTable::Instance().Add(std::make_shared<Port>(std::move(transport)));
    if (added == 0) return OUTLIB_ERR_NO_MEMORY;
    *handle = added;
    return OUTLIB_OK;
  } catch (const std::bad_alloc&) {
    return OUTLIB_ERR_NO_MEMORY;
  } catch (...) {
    return OUTLIB_ERR_BAD_PARAMETER;
  }
}

int OutLibOpen(OutLibHandle handle) {
  return WithPort(handle, [](Transport& transport) { return transport.IsOpen() ? OUTLIB_OK : transport.Open(); });
}

int OutLibWrite(OutLibHandle handle, const unsigned char* bytes, int length) {
  int taken = 0;
  return OutLibWriteCounted(handle, bytes, length, &taken);
}

int OutLibWriteCounted(OutLibHandle handle, const unsigned char* bytes, int length, int* taken) {
  if (!taken) return OUTLIB_ERR_BAD_PARAMETER;
  *taken = 0;
  return WithPort(handle, [&](Transport& transport) {
    if (length < 0 || (length > 0 && !bytes)) return static_cast<int>(OUTLIB_ERR_BAD_PARAMETER);
    if (!transport.IsOpen()) return static_cast<int>(OUTLIB_ERR_NOT_OPEN);
    if (length == 0) return static_cast<int>(OUTLIB_OK);
    const int result = transport.Write({bytes, static_cast<size_t>(length)});
    // Counted under the port's lock: no other thread's write comes between.
    *taken = static_cast<int>(std::min(transport.LastWriteTaken(), static_cast<size_t>(length)));
    return result;
  });
}

int OutLibRcvData(OutLibHandle handle, unsigned char* buffer, int* length, int timeoutMs) {
  if (!length) return OUTLIB_ERR_BAD_PARAMETER;
  int wanted = *length;
  *length = 0;
  return WithPort(handle, [&](Transport& transport) {
    if (wanted < 0 || (wanted > 0 && !buffer)) return static_cast<int>(OUTLIB_ERR_BAD_PARAMETER);
    if (!transport.IsOpen()) return static_cast<int>(OUTLIB_ERR_NOT_OPEN);
    size_t received = 0;
    // A negative time-out means "do not wait", never "wait for ever".
    int result = transport.Receive({buffer, static_cast<size_t>(wanted)}, &received, timeoutMs < 0 ? 0 : timeoutMs);
    *length = static_cast<int>(received);
    return result;
  });
}

int OutLibClose(OutLibHandle handle) {
  return WithPort(handle, [](Transport& transport) { return transport.IsOpen() ? transport.Close() : OUTLIB_OK; });
}

int OutLibTerm(OutLibHandle handle) {
  try {
    std::shared_ptr<Port> port = HandleTable::Instance().Remove(handle);
    if (!port) return OUTLIB_ERR_BAD_HANDLE;
    // A port still open is closed here; a call still running on another
    // thread finishes first, and the last user frees the port.
    std::lock_guard lock(port->mutex);
    if (port->transport->IsOpen()) port->transport->Close();
    return OUTLIB_OK;
  } catch (...) {
    return OUTLIB_ERR_NO_MEMORY;
  }
}
