#pragma once
// A hook the host installs (a function and its user pointer), read and
// replaced under a lock, so a host may swap it while another thread calls it.
#include <mutex>
#include <utility>

namespace quillory {

template <typename Function> class HookSlot {
public:
  // Installs the hook (a null function removes it); returns the previous one.
  Function Set(Function function, void* user) {
    std::lock_guard lock(mutex_);
    Function previous = function_;
    function_ = function;
    user_ = user;
    return previous;
  }
  // The hook and its user pointer as they are now.
  std::pair<Function, void*> Get() const {
    std::lock_guard lock(mutex_);
    return {function_, user_};
  }

private:
  mutable std::mutex mutex_;
  Function function_ = nullptr;
  void* user_ = nullptr;
};

} // namespace quillory
