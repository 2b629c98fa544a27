/// @file
/// Windowed controls: TWinControl owns a 24-bit surface, its child controls and, at the top
/// level, a native window of the backend. TCustomControl adds a canvas and a Paint.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/backend/Backend.h"
#include "lyth/platform/framework/Control.h"
#include "lyth/platform/framework/Windows.h"
#include "lyth/platform/graphics/Gdi.h"

namespace lyth {

/// What a window is created with: its style words and its window class's style.
struct TCreateParams {
  std::string Caption;               ///< the title, UTF-8
  DWORD Style = 0;                   ///< WS_... bits
  DWORD ExStyle = 0;                 ///< WS_EX_... bits
  int X = 0;                         ///< the left edge, screen pixels for a top-level window
  int Y = 0;                         ///< the top edge
  int Width = 0;                     ///< the outer width in pixels
  int Height = 0;                    ///< the outer height in pixels
  TWinControl* WndParent = nullptr;  ///< the parent window, nullptr for a top-level one
  DWORD WindowClassStyle = 0;        ///< CS_SAVEBITS ...
};

class TWindowDC;
class TWinControl;

/// Source was docked into the site at (X, Y), the site's pixels.
using TDockDropEvent = std::function<void(TObject* Sender, TDragDockObject* Source, int X, int Y)>;
/// Accept starts true: a dock site takes what is dropped on it unless the handler refuses.
using TDockOverEvent = std::function<void(TObject* Sender, TDragDockObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
/// Asked of a dock site under the mouse while a control is dragged for docking: InfluenceRect
/// (screen pixels, the site's bounds to start with) is where the site takes it; clearing CanDock
/// refuses it.
using TGetSiteInfoEvent = std::function<void(TObject* Sender, TControl* DockClient,
                                             TRect& InfluenceRect, TPoint MousePos, bool& CanDock)>;
/// A docked control is about to leave the site for NewTarget; clearing Allow keeps it.
using TUnDockEvent =
    std::function<void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow)>;

/// A control with a window. Its surface holds the client area's pixels. A visible child window (a
/// panel on a form) that lies wholly inside its parent's client area draws straight into the
/// parent's surface at its place: its surface is a view of those pixels, and whatever the parent
/// paints there the child paints again after it. Any other child window has pixels of its own,
/// copied into its parent's surface after it paints. A top-level window (no parent) gets a native
/// window from the backend when its Handle is first needed.
///
/// Painting: Invalidate adds to the window's update area (one rectangle per window); when the
/// message loop is idle the window repaints it from its own Paint up: its own Paint, then every
/// visible graphic child meeting the area in creation order, then the child windows; then the
/// changed pixels are presented.
class TWinControl : public TControl, public TWindowHandle, public TNativeWindowClient {
 public:
  /// A windowed control owned by AOwner; its window is made when first needed.
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  /// The window, made on first use.
  HWND Handle();
  /// True once the window has been made (Handle).
  bool HandleAllocated() const { return handleAllocated_; }
  /// Makes the window now when it is not made yet.
  void HandleNeeded() { Handle(); }
  /// Destroys the native window (the control keeps its state; the next Handle makes a new one).
  void DestroyHandle();
  /// The backend's window of a top-level window once made (owned by the control), else nullptr.
  TNativeWindow* NativeWindow() const { return native_.get(); }

  /// Child controls in the order they were put into this window.
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  /// The child control at Index (0..ControlCount() - 1; others raise std::out_of_range).
  TControl* Controls(int Index) const { return controls_.at(Index); }
  /// The topmost visible child at P (client pixels): child windows above graphic controls, later
  /// ones above earlier ones; disabled ones only with AllowDisabled. nullptr when none.
  TControl* ControlAtPos(TPoint P, bool AllowDisabled) const;

  TRect ClientRect() const final;
  TPoint ClientOrigin() const override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  /// Shows or hides the control; a top-level window also shows or hides its native window.
  void SetVisible(bool Value) override;
  bool Showing() const override;
  /// Shows or hides the window; a top-level window is shown activated or not.
  void ShowWindowState(bool Visible, bool Activate);
  /// Sets Caption; a top-level window's title follows.
  void SetCaption(const std::string& Value) override;

  /// The window style words (GetWindowLongA / SetWindowLongA).
  DWORD WindowStyle();
  /// The extended style (WS_EX_...).
  DWORD WindowExStyle();
  /// Sets the style (WS_...); StyleChanged follows.
  void SetWindowStyle(DWORD Value);
  /// Sets the extended style; StyleChanged follows.
  void SetWindowExStyle(DWORD Value);
  /// The frame of a top-level window around its client area (none for child windows).
  TRect FrameInsets();

  /// Lays out the aligned children again.
  void Realign();
  /// Adds R (client pixels) to the update area.
  void InvalidateRect(const TRect& R);
  void Invalidate() override;
  void Update() override;
  /// The area waiting to be repainted (client pixels; empty when none).
  TRect UpdateArea() const { return update_; }
  /// True while the window repaints its update area.
  bool InPaint() const { return inPaint_; }
  /// Paints the pending update areas of this window and its child windows into the surface.
  /// Returns the changed area (client pixels); a top-level window also presents it.
  TRect PaintPending();
  /// True when this window or a child window has something to repaint.
  bool PaintQueued() const;

  /// The surface (client size, 24-bit): pixels of its own, or the view of its parent's surface at
  /// its place (see the class), valid until the next change of a size or a place.
  TPixelView Surface();
  /// Pixels of the surface changed outside a paint (drawing on a window context): show them.
  void SurfaceChanged(const TRect& Area);

  // TWindowHandle
  HDC AcquireDC() override;
  void ReleaseDC(HDC dc) override;

  // TNativeWindowClient (top-level windows)
  TPixelView NativeSurface() override { return Surface(); }
  /// A composed translucent window's pixels painted over white (see ComposedTranslucency).
  TPixelView NativeSurfaceOverWhite() override;
  void NativeMouseMove(TShiftState Shift, int X, int Y) override;
  void NativeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void NativeMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void NativeMouseLeave() override;
  void NativeClose() override;
  void NativeMoved(int Left, int Top) override;

  /// Handles WM_SYSCOMMAND: SC_MOVE (0xF012 included) runs the move loop of a shown top-level
  /// window, SC_CLOSE (and WM_CLOSE) asks to close it (CloseRequested).
  void WndProc(TMessage& Message) override;

  /// Docking: a dock site takes controls dragged with DragKind dkDock as its children. With
  /// UseDockManager the site's dock manager aligns each to the side nearest the drop point;
  /// without, it lies where it was dropped.
  bool DockSite() const { return dockSite_; }
  /// Sets DockSite.
  void SetDockSite(bool Value) { dockSite_ = Value; }
  /// Whether the site's dock manager places docked controls (see DockSite).
  bool UseDockManager() const { return useDockManager_; }
  /// Sets UseDockManager.
  void SetUseDockManager(bool Value) { useDockManager_ = Value; }
  /// The controls docked into this site.
  int DockClientCount() const;
  /// The docked control at Index (0..DockClientCount() - 1).
  TControl* DockClients(int Index) const;
  /// What the platform calls; the inherited ones raise the events.
  virtual void GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock);
  /// Source is dragged over the site at (X, Y): raises OnDockOver, which sets Accept.
  virtual void DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept);
  /// Makes the dragged control a child, placed by the dock manager; then raises OnDockDrop.
  virtual void DockDrop(TDragDockObject* Source, int X, int Y);
  /// False when the handler keeps the control.
  virtual bool DoUnDock(TWinControl* NewTarget, TControl* Client);

  /// A window takes the focus when enabled and showing, TabStop or not (TabStop only decides
  /// whether Tab stops there).
  bool CanFocus() const override;
  /// Raises OnEnter.
  void DoEnter() override;
  /// Raises OnExit.
  void DoExit() override;
  /// Raises OnKeyDown, which may set Key to 0.
  void KeyDown(Word& Key, TShiftState Shift) override;
  /// Raises OnKeyUp.
  void KeyUp(Word& Key, TShiftState Shift) override;
  /// Raises OnKeyPress.
  void KeyPress(char& Key) override;
  /// As a control's, with the role Panel.
  void GetAccessibleInfo(TAccessibleInfo& Info) const override;

  /// Scales the window and then its children (alignment waits until all are scaled).
  void ChangeScale(int M, int D) override;

  TDockDropEvent OnDockDrop;        ///< a control was docked into the site
  TDockOverEvent OnDockOver;        ///< a dock is dragged over the site: accept it or not
  TGetSiteInfoEvent OnGetSiteInfo;  ///< asked where the site takes a dock
  TUnDockEvent OnUnDock;            ///< a docked control is about to leave the site
  TNotifyEvent OnEnter;             ///< the window got the focus
  TNotifyEvent OnExit;              ///< the window lost the focus
  TKeyEvent OnKeyDown;              ///< a key went down while the window has the focus
  TKeyPressEvent OnKeyPress;        ///< a key typed a character
  TKeyEvent OnKeyUp;                ///< a key went up

  void NativeKeyDown(Word Key, TShiftState Shift) override;
  void NativeKeyUp(Word Key, TShiftState Shift) override;
  void NativeKeyPress(char Key) override;

 protected:
  /// Fills Params for the window about to be made; a subclass changes the style words here.
  virtual void CreateParams(TCreateParams& Params);
  /// Makes the native window of a top-level window.
  virtual void CreateWnd();
  /// The area in which aligned children are placed; the default is the client rectangle.
  virtual void AdjustClientRect(TRect& Rect);
  /// Places the aligned children (AControl, the one that changed, or nullptr) inside Rect, which
  /// comes back as the room left.
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  /// Draws the window's own pixels inside Clip (client pixels); the children follow.
  virtual void PaintWindow(const TRect& Clip);
  /// The style words changed (the previous values are given).
  virtual void StyleChanged(DWORD OldStyle, DWORD OldExStyle);
  /// The user asked to close a top-level window.
  virtual void CloseRequested();
  /// Shows or hides the native window.
  void ShowNative(bool Visible, bool Activate);
  /// The surface (a 24-bit picture of the size, which holds the client area) and, for a top-level
  /// window, the backend's copy of it (up to 4 bytes a pixel).
  std::uint64_t SizeCost(int Width, int Height) const override;
  /// A popup window (WS_POPUP, WS_EX_TOOLWINDOW, no caption) that takes the mouse, as a menu does;
  /// hint windows let it through.
  virtual bool PopupTakesInput() const { return false; }
  /// A top-level window whose pixels blend over what lies beneath it (a hint balloon); the
  /// base says no.
  virtual bool TranslucentWindow() const { return false; }
  /// True for a translucent top-level window on a backend that composes translucency: each
  /// paint then runs twice, once over black (the surface) and once over white, from which the
  /// backend makes the pixels the window system lays over whatever lies beneath. Such a window
  /// paints over what its surface holds, never over a capture of the screen.
  bool ComposedTranslucency() const;

 private:
  friend class TControl;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  void ResizeSurface();
  TPixelView PlaceSurface();
  void PaintArea(const TRect& Area);
  void CopyChildWindow(TWinControl* Child, const TRect& Area);
  void PlaceNative();
  void ChildShowHintChanged();
  void EnsureStyle();

  std::vector<TControl*> controls_;
  bool handleAllocated_ = false;
  bool styleKnown_ = false;
  DWORD style_ = 0;
  DWORD exStyle_ = 0;
  DWORD classStyle_ = 0;
  std::unique_ptr<TNativeWindow> native_;
  bool nativeVisible_ = false;
  std::vector<std::uint8_t> bits_;
  // The same pixels painted over white, for a composed translucent window.
  std::vector<std::uint8_t> overWhite_;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  // Drawn into the parent's surface: where, and into which parent's (compared, never followed).
  bool shared_ = false;
  TPoint sharedAt_;
  const TWinControl* sharedParent_ = nullptr;
  // What a top-level window's surface was last sized for, while its style is known.
  bool placedStyleKnown_ = false;
  DWORD placedStyle_ = 0;
  int placedWidth_ = 0;
  int placedHeight_ = 0;
  TRect update_;
  bool inPaint_ = false;
  int aligning_ = 0;
  bool useDockManager_ = false;
  bool dockSite_ = false;
  std::vector<std::unique_ptr<TWindowDC>> dcs_;
};

/// A windowed control that paints itself: a canvas over its surface and a virtual Paint.
class TCustomControl : public TWinControl {
 public:
  /// A self-painting windowed control owned by AOwner.
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;

  /// While painting, clipped to the area being repainted; otherwise the whole client area, and
  /// what is drawn is shown at once.
  TCanvas* Canvas();
  /// Draws the control on Canvas; the base draws nothing.
  virtual void Paint() {}

 protected:
  void PaintWindow(const TRect& Clip) override;

 private:
  std::unique_ptr<TWindowDC> dc_;
  std::unique_ptr<TCanvas> canvas_;
};

}  // namespace lyth
