#pragma once
// The converted text all sessions hold at once, bounded in bytes: a
// conversion takes its part as its program's output arrives and gives it
// back when its files have been sent. One that would pass the budget is
// stopped and refused, so many large conversions at once cannot take the
// server's memory.
#include <cstdint>
#include <memory>
#include <mutex>

namespace quillory::server {

class ConversionBudget {
public:
  explicit ConversionBudget(uint64_t totalBytes) : total_(totalBytes) {}
  bool Take(uint64_t bytes);
  void Give(uint64_t bytes);
  uint64_t total() const { return total_; }
  uint64_t inUse() const;

private:
  const uint64_t total_;
  mutable std::mutex mutex_;
  uint64_t used_ = 0;
};

// One conversion's part of the budget, given back when the last copy goes.
class BudgetShare {
public:
  explicit BudgetShare(ConversionBudget* budget) : budget_(budget) {}
  ~BudgetShare() {
    if (budget_) budget_->Give(held_);
  }
  BudgetShare(const BudgetShare&) = delete;
  BudgetShare& operator=(const BudgetShare&) = delete;
  // Takes `bytes` more; false when the budget has not that much left.
  bool Grow(uint64_t bytes);

private:
  ConversionBudget* budget_;
  uint64_t held_ = 0;
};

} // namespace quillory::server
