/// @file
/// Device contexts and the block copy between them: bitmaps, windows and the screen.
#pragma once

#include <memory>

#include "lyth/platform/base/PixelView.h"
#include "lyth/platform/base/Types.h"

namespace lyth {

/// A drawing surface: a bitmap, the client area of a window, or the screen. Coordinates given to a
/// context are logical; logical (0, 0) lies at Origin in device (surface) coordinates.
class TDeviceContext {
 public:
  virtual ~TDeviceContext() = default;

  /// Size of the device surface in pixels.
  virtual TSize Extent() = 0;
  /// Direct access to the device pixels for drawing; valid until the surface is resized.
  virtual TPixelView Surface() = 0;
  /// Copies the device pixels of `area` (device coordinates, inside Extent) into dst, which is
  /// area-sized. Reading is never clipped by ClipRect: it sees the surface as it is now.
  virtual void Read(const TRect& area, const TPixelView& dst);
  /// Writes are limited to this rectangle (device coordinates). The default is the whole surface.
  virtual TRect ClipRect();
  /// Called after drawing changed the pixels of `area` (device coordinates).
  virtual void Changed(const TRect& area);
  /// True when Read copies from Surface(), so that a block copy may read the surface directly.
  virtual bool ReadsOwnSurface();

  /// Where logical (0, 0) lies, in device coordinates; (0, 0) unless set.
  TPoint Origin;
};

/// A device context as the drawing calls take it (not owned by the caller unless it says so).
using HDC = TDeviceContext*;

/// A context over pixels in memory that someone else owns (a window surface, a bitmap's rows).
class TMemoryDC : public TDeviceContext {
 public:
  /// A context over View's pixels (not owned, they must outlive the context); the clip is the whole
  /// view.
  explicit TMemoryDC(const TPixelView& View);
  TSize Extent() override;
  TPixelView Surface() override;
  TRect ClipRect() override;
  void SetClipRect(const TRect& Clip);  ///< device coordinates
  /// Draws on other pixels from now on (not owned); the clip is kept.
  void SetView(const TPixelView& View) { view_ = View; }

 private:
  TPixelView view_;
  TRect clip_;
};

/// A window as the drawing calls see it. The control framework's windows implement it.
class TWindowHandle {
 public:
  virtual ~TWindowHandle() = default;
  /// A context of the window's client area showing its current pixels.
  virtual HDC AcquireDC() = 0;
  /// Gives back a context of AcquireDC; dc is not used afterwards.
  virtual void ReleaseDC(HDC dc) = 0;
};

/// A window as the drawing calls take it (not owned).
using HWND = TWindowHandle*;

/// What the screen context reads and writes: the backend's screen (a virtual one without windows).
class TScreenDevice {
 public:
  virtual ~TScreenDevice() = default;
  /// The screen's size in pixels.
  virtual TSize Size() = 0;
  /// Copies what a user would see inside `area` (screen coordinates, inside Size) into dst.
  virtual void Read(const TRect& area, const TPixelView& dst) = 0;
  /// Writes pixels straight onto the screen (used by drawing on the screen context).
  virtual void Write(const TRect& area, const TPixelView& src) = 0;
};

/// Makes `device` the screen (nullptr restores the platform's own virtual screen). Not owned.
void SetScreenDevice(TScreenDevice* device);
/// The screen device in use: the one SetScreenDevice named, else the platform's virtual screen.
TScreenDevice& ScreenDevice();

/// The platform's own virtual screen used when no backend provides one: 1024 x 768, black.
class TVirtualScreen final : public TScreenDevice {
 public:
  /// A black screen of width x height pixels (negative sizes are 0).
  TVirtualScreen(int width = 1024, int height = 768);
  ~TVirtualScreen() override;
  /// The screen's size in pixels.
  TSize Size() override;
  void Read(const TRect& area, const TPixelView& dst) override;
  void Write(const TRect& area, const TPixelView& src) override;
  /// A black screen of the new size (negative sizes are 0); what was on it is gone.
  void Resize(int width, int height);
  /// The screen's pixels (3 bytes a pixel), owned by the screen; valid until Resize.
  TPixelView Pixels();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// GetDC(nullptr) is the whole screen.
HDC GetDC(HWND window);
/// Gives back a context of GetDC for the same window (nullptr: the screen); returns 1, or 0 for a
/// null dc.
int ReleaseDC(HWND window, HDC dc);

/// The raster operation of BitBlt that copies the source unchanged (the only one there is).
constexpr DWORD SRCCOPY = 0x00CC0020;

/// Plain copy of a W x H block. Pixels whose source lies outside the source surface, or whose
/// destination lies outside the destination's clip, are left alone. Returns false for a missing
/// context or an unsupported raster operation.
bool BitBlt(HDC dest, int X, int Y, int Width, int Height, HDC source, int XSrc, int YSrc,
            DWORD Rop);

/// Copies between two pixel views of any pixel size (3 or 4 bytes). A copy from three bytes a
/// pixel to four writes the unused fourth byte as 0; between two views of four bytes a pixel it is
/// copied with the rest. Both areas have the same size and lie inside their views.
void CopyPixels(const TPixelView& src, int sx, int sy, const TPixelView& dst, int dx, int dy,
                int width, int height);

}  // namespace lyth
