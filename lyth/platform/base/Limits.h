/// @file
/// Sizes the platform refuses, stated once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lyth {

/// The largest pixel array of one picture (rows padded), whether made in memory, read from a BMP
/// file or written to one. Larger sizes raise EInvalidGraphic ("bitmap too large (W x H)").
constexpr std::size_t kMaxBitmapBytes = std::size_t(256) << 20;

/// The largest file the platform reads whole as a picture: the largest pixel array and room for
/// headers and a palette. Larger files raise EInvalidGraphic ("file too large").
constexpr std::size_t kMaxPictureFileBytes = kMaxBitmapBytes + (std::size_t(1) << 20);

/// The largest form file a tool reads whole (lyth-preview): room for the largest picture written
/// out as hex data and the rest of a form.
constexpr std::size_t kMaxFormFileBytes = 2 * kMaxPictureFileBytes + (std::size_t(16) << 20);

/// Controls and windows: each side at most kMaxControlSide pixels, and a 24-bit picture of the
/// control's size (rows padded to 4 bytes) at most kMaxBitmapBytes, so that a window's surface
/// and every picture composed at a control's size can be made. Left and Top lie within
/// -kMaxControlPosition..kMaxControlPosition, so that no edge or sum of positions overflows.
/// Setting a larger size or position raises EPlatformError ("control size too large (W x H)",
/// "control position out of range (X, Y)") and changes nothing.
constexpr int kMaxControlSide = 32767;
/// The largest distance of a control's Left and Top from 0, either way (see kMaxControlSide).
constexpr int kMaxControlPosition = 1 << 24;

/// A value worked out in 64 bits held to the int range.
constexpr int ClampToInt(std::int64_t Value) {
  return Value < INT32_MIN ? INT32_MIN : Value > INT32_MAX ? INT32_MAX : int(Value);
}

/// A computed position (an edge of an alignment, a moved window) limited to that range.
constexpr int ClampPosition(std::int64_t Value) {
  return Value < -kMaxControlPosition  ? -kMaxControlPosition
         : Value > kMaxControlPosition ? kMaxControlPosition
                                       : int(Value);
}

/// Bytes of a 24-bit picture of Width x Height with rows padded to 4 bytes (exact for any int
/// sizes).
constexpr std::uint64_t PictureBytes24(std::uint64_t Width, std::uint64_t Height) {
  return ((Width * 3 + 3) & ~std::uint64_t(3)) * Height;
}

/// The pixel budget of the process (TPixelBudget, PixelBudget.h) until a program sets another:
/// the bytes of every bitmap, window surface and backend buffer, the size-bound caches of the
/// controls and the picture files a form being read holds, together. Taking more raises
/// EPlatformError ("pixel budget exceeded: ...") where the size is set or the picture read.
constexpr std::uint64_t kDefaultPixelBudget = std::uint64_t(1) << 30;

/// The form reader: objects (the form's own object first) nest at most this deep.
constexpr int kMaxFormDepth = 256;

/// The form reader: the longest name (of an object, class, property, value or method), in
/// characters. Longer raises EFormError ("identifier longer than 255 characters").
constexpr std::size_t kMaxFormIdentifier = 255;

}  // namespace lyth
