/*
 * Keeps a byte count under a mutex that many conversions draw on at once, and refuses a request
 * that does not fit.
 */
#include "server/conversion_budget.h"

namespace quillory::server {

bool ConversionBudget::Take(uint64_t bytes) {
  std::lock_guard lock(mutex_);
  // Subtracting instead of adding avoids overflow, since used_ stays within total_.
  if (bytes > total_ - used_) return false;
  used_ += bytes;
  return true;
}

void ConversionBudget::Give(uint64_t bytes) {
  std::lock_guard lock(mutex_);
  used_ -= bytes < used_ ? bytes : used_;
}

uint64_t ConversionBudget::inUse() const {
  std::lock_guard lock(mutex_);
  return used_;
}

bool BudgetShare::Grow(uint64_t bytes) {
  if (!budget_) return true;
  if (!budget_->Take(bytes)) return false;
  held_ += bytes;
  return true;
}

} // namespace quillory::server
