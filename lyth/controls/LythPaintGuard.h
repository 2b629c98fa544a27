/// @file
/// Unit LythPaintGuard: the canvas lock and the re-entry flag a control's Paint holds while it
/// draws.
#pragma once

#include "lyth/platform/graphics/Graphics.h"

namespace lyth {

/// Locks the canvas and raises the flag; on leaving the scope (also by an exception) lowers the
/// flag, then unlocks the canvas. A Paint that finds the flag raised returns before taking one.
class TLythPaintGuard {
 public:
  /// Locks Canvas and sets Painting; both must outlive the guard.
  TLythPaintGuard(TCanvas& Canvas, bool& Painting) : canvas_(Canvas), painting_(Painting) {
    canvas_.Lock();
    painting_ = true;
  }
  ~TLythPaintGuard() {
    painting_ = false;
    canvas_.Unlock();
  }
  TLythPaintGuard(const TLythPaintGuard&) = delete;             ///< Not copyable.
  TLythPaintGuard& operator=(const TLythPaintGuard&) = delete;  ///< Not assignable.

 private:
  TCanvas& canvas_;
  bool& painting_;
};

}  // namespace lyth
