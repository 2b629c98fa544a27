/// @file
/// One budget for the pixels of the whole process: every bitmap, window surface, backend buffer
/// and picture file held while a form is read takes its bytes from it, so that no form text or
/// picture set, however many controls it has, can take more memory than the budget allows.
#pragma once

#include <cstdint>
#include <string>

namespace lyth {

/// The budget: a limit (kDefaultPixelBudget until a program sets another) and the bytes taken.
class TPixelBudget {
 public:
  /// The process's budget (a part of the platform object).
  static TPixelBudget& Instance();

  /// The most bytes of pixels the process may hold.
  std::uint64_t Limit() const { return limit_; }
  /// Lowers or raises the limit; what is already taken stays, even above a lower limit, and only
  /// new takings are refused.
  void SetLimit(std::uint64_t Bytes) { limit_ = Bytes; }
  /// The bytes taken now.
  std::uint64_t Used() const { return used_; }

  /// Takes Bytes, or raises EPlatformError naming What, the bytes and the budget, and takes
  /// nothing, when they do not fit.
  void Take(std::uint64_t Bytes, const std::string& What);
  /// Gives back Bytes taken earlier.
  void Give(std::uint64_t Bytes) { used_ = Bytes > used_ ? 0 : used_ - Bytes; }

 private:
  std::uint64_t limit_;
  std::uint64_t used_ = 0;

  friend class TPlatform;
  friend class TPixelCharge;
  void SetUsed(std::uint64_t Bytes) { used_ = Bytes; }
  TPixelBudget();
};

/// The share of the budget one holder takes (a bitmap's pixels, a control's surface): set to
/// what the holder needs before it allocates, given back when it goes.
class TPixelCharge {
 public:
  TPixelCharge() = default;
  ~TPixelCharge() { Set(0, std::string()); }
  TPixelCharge(const TPixelCharge&) = delete;
  TPixelCharge& operator=(const TPixelCharge&) = delete;

  /// The share becomes Bytes: a growth is taken from the budget (EPlatformError naming What when
  /// it does not fit, the share unchanged), a shrink is given back.
  void Set(std::uint64_t Bytes, const std::string& What);
  /// As Set, but false, and the share unchanged, where Set would raise: for a holder whose
  /// message takes work to make, which it then makes for Set.
  bool TrySet(std::uint64_t Bytes);
  /// The share becomes Bytes without asking the budget (for a holder that cannot refuse, such as
  /// a control leaving its parent while it is destroyed).
  void Force(std::uint64_t Bytes);
  /// The bytes of the share.
  std::uint64_t Bytes() const { return bytes_; }

 private:
  std::uint64_t bytes_ = 0;
};

/// "N MiB" (or KiB, bytes) for messages.
std::string DescribeBytes(std::uint64_t Bytes);

}  // namespace lyth
