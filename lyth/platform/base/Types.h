/// @file
/// Basic value types of the platform: colours, points, sizes, rectangles and sets.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace lyth {

using Byte = std::uint8_t;    ///< An unsigned 8-bit value.
using Word = std::uint16_t;   ///< An unsigned 16-bit value.
using DWORD = std::uint32_t;  ///< An unsigned 32-bit value.

/// 0x00BBGGRR. The high byte 0xFF marks a system colour (an index into the system palette);
/// clNone is 0x1FFFFFFF.
using TColor = std::int32_t;

/// The colour of red, green and blue intensities (0..255 each).
constexpr TColor RGB(Byte r, Byte g, Byte b) {
  return TColor(r | (g << 8) | (b << 16));
}
/// The red intensity of an RGB colour (not of a system colour: resolve it with ColorToRGB first).
constexpr Byte GetRValue(TColor c) {
  return Byte(c & 0xFF);
}
/// The green intensity of an RGB colour.
constexpr Byte GetGValue(TColor c) {
  return Byte((c >> 8) & 0xFF);
}
/// The blue intensity of an RGB colour.
constexpr Byte GetBValue(TColor c) {
  return Byte((c >> 16) & 0xFF);
}

constexpr TColor clBlack = 0x000000;    ///< black, RGB(0, 0, 0)
constexpr TColor clMaroon = 0x000080;   ///< maroon, RGB(128, 0, 0)
constexpr TColor clGreen = 0x008000;    ///< green, RGB(0, 128, 0)
constexpr TColor clOlive = 0x008080;    ///< olive, RGB(128, 128, 0)
constexpr TColor clNavy = 0x800000;     ///< navy, RGB(0, 0, 128)
constexpr TColor clPurple = 0x800080;   ///< purple, RGB(128, 0, 128)
constexpr TColor clTeal = 0x808000;     ///< teal, RGB(0, 128, 128)
constexpr TColor clGray = 0x808080;     ///< grey, RGB(128, 128, 128)
constexpr TColor clSilver = 0xC0C0C0;   ///< silver, RGB(192, 192, 192)
constexpr TColor clRed = 0x0000FF;      ///< red, RGB(255, 0, 0)
constexpr TColor clLime = 0x00FF00;     ///< lime, RGB(0, 255, 0)
constexpr TColor clYellow = 0x00FFFF;   ///< yellow, RGB(255, 255, 0)
constexpr TColor clBlue = 0xFF0000;     ///< blue, RGB(0, 0, 255)
constexpr TColor clFuchsia = 0xFF00FF;  ///< fuchsia, RGB(255, 0, 255)
constexpr TColor clAqua = 0xFFFF00;     ///< aqua, RGB(0, 255, 255)
constexpr TColor clWhite = 0xFFFFFF;    ///< white, RGB(255, 255, 255)
constexpr TColor clNone = 0x1FFFFFFF;   ///< no colour: nothing is painted (resolves to black)
/// The default colour of whatever uses it (resolves to black).
constexpr TColor clDefault = 0x20000000;

// System colours: 0xFF000000 | COLOR_xxx index.
constexpr TColor clSystemColor = TColor(0xFF000000u);    ///< the high byte of every system colour
constexpr TColor clScrollBar = clSystemColor | 0;        ///< scroll bar background
constexpr TColor clBackground = clSystemColor | 1;       ///< desktop background
constexpr TColor clActiveCaption = clSystemColor | 2;    ///< title bar of the active window
constexpr TColor clInactiveCaption = clSystemColor | 3;  ///< title bar of an inactive window
constexpr TColor clMenu = clSystemColor | 4;             ///< menu background
constexpr TColor clWindow = clSystemColor | 5;           ///< window background
constexpr TColor clWindowFrame = clSystemColor | 6;      ///< window frame
constexpr TColor clMenuText = clSystemColor | 7;         ///< menu text
constexpr TColor clWindowText = clSystemColor | 8;       ///< text in windows
constexpr TColor clCaptionText = clSystemColor | 9;      ///< text of the active title bar
constexpr TColor clActiveBorder = clSystemColor | 10;    ///< border of the active window
constexpr TColor clInactiveBorder = clSystemColor | 11;  ///< border of an inactive window
/// Background of a multiple-document workspace.
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;            ///< selected items
constexpr TColor clHighlightText = clSystemColor | 14;        ///< text of selected items
constexpr TColor clBtnFace = clSystemColor | 15;              ///< face of buttons and dialogs
constexpr TColor clBtnShadow = clSystemColor | 16;            ///< shadowed edge of buttons
constexpr TColor clGrayText = clSystemColor | 17;             ///< disabled text
constexpr TColor clBtnText = clSystemColor | 18;              ///< text on buttons
constexpr TColor clInactiveCaptionText = clSystemColor | 19;  ///< text of an inactive title bar
constexpr TColor clBtnHighlight = clSystemColor | 20;         ///< lit edge of buttons
constexpr TColor cl3DDkShadow = clSystemColor | 21;           ///< dark shadow of 3-D elements
constexpr TColor cl3DLight = clSystemColor | 22;              ///< light edge of 3-D elements
constexpr TColor clInfoText = clSystemColor | 23;             ///< text of hint windows
constexpr TColor clInfoBk = clSystemColor | 24;               ///< background of hint windows

/// Resolves a system colour to its RGB value (0x00BBGGRR); other colours pass unchanged
/// (with the high byte cleared). clNone and clDefault resolve to black.
TColor ColorToRGB(TColor color);

/// A point in pixels.
struct TPoint {
  int X = 0;  ///< horizontal position, growing to the right
  int Y = 0;  ///< vertical position, growing downwards
  /// Equal when both coordinates are.
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

/// A width and height in pixels.
struct TSize {
  int cx = 0;  ///< width
  int cy = 0;  ///< height
  /// Equal when both sides are.
  friend bool operator==(const TSize&, const TSize&) = default;
};

/// A rectangle in pixels. Right and bottom are exclusive, as in the platform's RECT.
struct TRect {
  int Left = 0;    ///< the first column inside
  int Top = 0;     ///< the first row inside
  int Right = 0;   ///< the first column past the right edge
  int Bottom = 0;  ///< the first row past the bottom edge

  /// Right - Left.
  int Width() const { return Right - Left; }
  /// Bottom - Top.
  int Height() const { return Bottom - Top; }
  /// True when the rectangle holds no pixel (also when it is inverted).
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  /// True when the pixel at p lies inside.
  bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  /// The rectangle moved by (dx, dy).
  TRect Offset(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
  /// Equal when all four edges are.
  friend bool operator==(const TRect&, const TRect&) = default;
};

/// The rectangle of the given edges (right and bottom exclusive).
inline TRect Rect(int left, int top, int right, int bottom) {
  return {left, top, right, bottom};
}
/// The point (x, y).
inline TPoint Point(int x, int y) {
  return {x, y};
}
/// The intersection; empty rectangles come out as {0, 0, 0, 0}.
inline TRect IntersectRect(const TRect& a, const TRect& b) {
  const TRect r{a.Left > b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top,
                a.Right < b.Right ? a.Right : b.Right, a.Bottom < b.Bottom ? a.Bottom : b.Bottom};
  return r.IsEmpty() ? TRect{} : r;
}
/// The smallest rectangle holding both; an empty operand is ignored.
TRect UnionRect(const TRect& a, const TRect& b);

/// A set of the values of an enumeration whose values are 0..31 (a platform "set of").
template <typename E>
class TSet {
 public:
  /// The empty set.
  constexpr TSet() = default;
  /// The set of the listed values.
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) bits_ |= Bit(e);
  }
  /// True when e is in the set.
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  /// Adds e; returns this set.
  constexpr TSet& Include(E e) {
    bits_ |= Bit(e);
    return *this;
  }
  /// Removes e; returns this set.
  constexpr TSet& Exclude(E e) {
    bits_ &= ~Bit(e);
    return *this;
  }
  /// True when the set holds no value.
  constexpr bool Empty() const { return bits_ == 0; }
  /// The set as bits: bit n for the value n.
  constexpr std::uint32_t Bits() const { return bits_; }
  /// The set of the values whose bits are set.
  static constexpr TSet FromBits(std::uint32_t bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }
  /// The union.
  constexpr TSet operator+(TSet o) const { return FromBits(bits_ | o.bits_); }
  /// The values of this set that are not in o.
  constexpr TSet operator-(TSet o) const { return FromBits(bits_ & ~o.bits_); }
  /// The intersection.
  constexpr TSet operator*(TSet o) const { return FromBits(bits_ & o.bits_); }
  /// Equal when both hold the same values.
  friend constexpr bool operator==(TSet a, TSet b) { return a.bits_ == b.bits_; }

 private:
  static constexpr std::uint32_t Bit(E e) { return std::uint32_t(1) << static_cast<int>(e); }
  std::uint32_t bits_ = 0;
};

}  // namespace lyth
