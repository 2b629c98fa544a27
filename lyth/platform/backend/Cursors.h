/// @file
/// Mouse cursor shapes by number, as the controls name them and the backends show them.
#pragma once

namespace lyth {

/// A cursor shape: one of the cr* numbers below (0 and negative).
using TCursor = int;
constexpr TCursor crDefault = 0;      ///< the shape of the window beneath (the arrow at the top)
constexpr TCursor crNone = -1;        ///< no visible cursor
constexpr TCursor crArrow = -2;       ///< the arrow
constexpr TCursor crCross = -3;       ///< a cross-hair
constexpr TCursor crIBeam = -4;       ///< the text cursor
constexpr TCursor crSize = -5;        ///< four arrows, moving
constexpr TCursor crSizeNESW = -6;    ///< a diagonal double arrow, up-right to down-left
constexpr TCursor crSizeNS = -7;      ///< a vertical double arrow
constexpr TCursor crSizeNWSE = -8;    ///< a diagonal double arrow, up-left to down-right
constexpr TCursor crSizeWE = -9;      ///< a horizontal double arrow
constexpr TCursor crUpArrow = -10;    ///< an arrow pointing up
constexpr TCursor crHourGlass = -11;  ///< busy
constexpr TCursor crDrag = -12;       ///< dragging one item
constexpr TCursor crNoDrop = -13;     ///< dragging where nothing is taken
constexpr TCursor crHSplit = -14;     ///< moving a vertical split
constexpr TCursor crVSplit = -15;     ///< moving a horizontal split
constexpr TCursor crMultiDrag = -16;  ///< dragging several items
constexpr TCursor crSQLWait = -17;    ///< waiting for a database
constexpr TCursor crNo = -18;         ///< not allowed
constexpr TCursor crAppStart = -19;   ///< the arrow while a program starts
constexpr TCursor crHelp = -20;       ///< the arrow with a question mark
constexpr TCursor crHandPoint = -21;  ///< a pointing hand, over a link
constexpr TCursor crSizeAll = -22;    ///< four arrows, sizing in any direction
constexpr TCursor crFirstCursor = crSizeAll;  ///< the lowest standard number

}  // namespace lyth
