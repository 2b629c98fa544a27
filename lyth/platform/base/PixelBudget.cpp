/*
 * Counts pixel bytes against one process-wide limit. A charge passes on only the difference
 * between its old and new share, and stores the new share after Take has returned, so a refusal
 * leaves both counts as they were.
 */
#include "lyth/platform/base/PixelBudget.h"

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/base/Platform.h"

namespace lyth {

TPixelBudget::TPixelBudget() : limit_(kDefaultPixelBudget) {}

TPixelBudget& TPixelBudget::Instance() {
  return TPlatform::Instance().PixelBudget;
}

std::string DescribeBytes(std::uint64_t Bytes) {
  // Units change at ten, not one, and the shift rounds down: 5000 stays "5000 bytes", 10240
  // becomes "10 KiB".
  if (Bytes >= (std::uint64_t(10) << 20)) return std::to_string(Bytes >> 20) + " MiB";
  if (Bytes >= (std::uint64_t(10) << 10)) return std::to_string(Bytes >> 10) + " KiB";
  return std::to_string(Bytes) + " bytes";
}

void TPixelBudget::Take(std::uint64_t Bytes, const std::string& What) {
  // Comparing with limit_ - Bytes avoids an overflow of used_ + Bytes; the first test keeps that
  // subtraction from wrapping.
  if (Bytes > limit_ || used_ > limit_ - Bytes)
    throw EPlatformError("pixel budget exceeded: " + What + " needs " + DescribeBytes(Bytes) +
                         " more, and the pictures, windows and controls already made hold " +
                         DescribeBytes(used_) + " of the process's " + DescribeBytes(limit_));
  used_ += Bytes;
}

void TPixelCharge::Force(std::uint64_t Bytes) {
  TPixelBudget& budget = TPixelBudget::Instance();
  // The old share goes back first: with 100 used, a share of 30 forced to 50 leaves 120, whatever
  // the limit.
  budget.Give(bytes_);
  budget.SetUsed(budget.Used() + Bytes);
  bytes_ = Bytes;
}

bool TPixelCharge::TrySet(std::uint64_t Bytes) {
  TPixelBudget& budget = TPixelBudget::Instance();
  if (Bytes > bytes_) {
    const std::uint64_t growth = Bytes - bytes_;
    if (growth > budget.limit_ || budget.used_ > budget.limit_ - growth) return false;
  }
  Set(Bytes, std::string());
  return true;
}

void TPixelCharge::Set(std::uint64_t Bytes, const std::string& What) {
  if (Bytes == bytes_) return;
  TPixelBudget& budget = TPixelBudget::Instance();
  if (Bytes > bytes_)
    budget.Take(Bytes - bytes_, What);
  else
    budget.Give(bytes_ - Bytes);
  bytes_ = Bytes;
}

}  // namespace lyth
