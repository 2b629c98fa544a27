// Controls: the visual components. TControl carries position, size, alignment, visibility,
// hints and mouse handling; TGraphicControl is a windowless control painting on its parent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/backend/Cursors.h"
#include "platform/components/Component.h"
#include "platform/controls/Windows.h"
#include "platform/graphics/Graphics.h"

namespace lyth {

class TWinControl;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum TDragMode { dmManual, dmAutomatic };
enum TDragKind { dkDrag, dkDock };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

class TBasicAction;
class TPopupMenu;
class TSizeConstraints;
class TDragObject;
class TDragDockObject;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// MousePos in the control's pixels; a handler that sets Handled keeps the popup menu closed.
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
// Source is the dragged control (or the drag object its OnStartDrag made); X, Y in the target's
// pixels. Accept starts true when the handler is assigned.
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
// Target is the control that took the drop, nullptr when the drag was refused or cancelled.
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
// The handler may give a drag object of its own (it stays the handler's); else the platform
// makes one.
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TStartDockEvent = std::function<void(TObject* Sender, TDragDockObject*& DragObject)>;
// Clearing Resize refuses the new size (and the move that came with it).
using TCanResizeEvent =
    std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
// The limits that apply to this size change, starting from Constraints (0: no limit).
using TConstrainedResizeEvent = std::function<void(TObject* Sender, int& MinWidth, int& MinHeight,
                                                   int& MaxWidth, int& MaxHeight)>;
// Key is a virtual key code (platform/backend/Keys.h); setting it to 0 swallows the key.
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// A control has a parent window (the window it lies in and paints on), which is not its owner:
// the owner frees it. Coordinates (Left, Top) are client pixels of the parent; for a top-level
// window they are screen pixels of its outer rectangle.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  // Moves the control into another window (nullptr: none), after the controls already there.
  virtual void SetParent(TWinControl* AParent);
  // The form reader's way to set the parent: a TWinControl becomes the parent.
  void SetParentComponent(TComponent* Value) override;
  TComponent* GetParentComponent() const override;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int Value);
  void SetTop(int Value);
  void SetWidth(int Value);
  void SetHeight(int Value);
  // Moves and resizes in one step; repaints the old and the new area and realigns the parent. A
  // negative width or height is 0; a size or position past the platform's limits
  // (platform/base/Limits.h: kMaxControlSide, kMaxControlPosition, kMaxBitmapBytes) raises
  // EPlatformError and changes nothing, so that every edge and sum of edges stays in range.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }

  // The area inside the control in its own pixels, (0, 0) at the top-left of the client area.
  virtual TRect ClientRect() const { return {0, 0, width_, height_}; }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  // Resizes the control so that its client area gets the given size.
  virtual void SetClientWidth(int Value);
  virtual void SetClientHeight(int Value);
  // Screen position of the client area's (0, 0).
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint P) const;
  TPoint ScreenToClient(TPoint P) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign Value);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so is every parent up to a top-level window that is shown.
  virtual bool Showing() const;

  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool Value);

  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& Value) { hint_ = Value; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool Value);
  // With ParentShowHint the control follows its parent's ShowHint until ShowHint is written.
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool Value);

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor Value);

  // The action the control follows: its Enabled, Visible, Hint (and Caption, where the control
  // shows its Caption) flow to the control; Click runs it. Not owned; cleared when it goes.
  TBasicAction* Action() const { return action_; }
  void SetAction(TBasicAction* Value);
  // The action changed (or was just assigned): take its settings.
  virtual void ActionChange(TBasicAction* Sender);

  // The edges the control keeps its distances to when its parent's client area changes size;
  // left and right (top and bottom) both anchored stretch it. Ignored while aligned.
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors Value);
  // Minimum and maximum sizes (0: none), applied to every size change.
  TSizeConstraints* Constraints() const { return constraints_.get(); }
  void SetConstraints(TSizeConstraints* Value);

  // The menu a right press opens when OnContextPopup does not handle it. Not owned.
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* Value);

  // Dragging: dmAutomatic starts a drag (or a dock, with dkDock) when the left button is pressed
  // on the control and the mouse then moves more than the drag threshold.
  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode Value) { dragMode_ = Value; }
  TDragKind DragKind() const { return dragKind_; }
  void SetDragKind(TDragKind Value) { dragKind_ = Value; }
  // The cursor while the control is dragged over a target that accepts it.
  TCursor DragCursor() const { return dragCursor_; }
  void SetDragCursor(TCursor Value) { dragCursor_ = Value; }
  // Starts dragging the control with the left button held: at once, or once the mouse has moved
  // more than Threshold pixels (-1: the platform's 5) from where it is now.
  void BeginDrag(bool Immediate, int Threshold = -1);
  // Ends the drag of this control: dropped where the mouse is (when a target accepts) or not.
  void EndDrag(bool Drop);
  bool Dragging() const;
  // The dock site the control was docked into, nullptr when it was not docked.
  TWinControl* HostDockSite() const { return hostDockSite_; }

  // Stored and read back; there is no help system.
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int Value) { helpContext_ = Value; }

  // Scales position and size by M / D (the form's resolution changes): edges are scaled, so
  // adjacent controls stay adjacent; the font height too. Pictures are not scaled.
  virtual void ChangeScale(int M, int D);

  TColor Color() const { return color_; }
  virtual void SetColor(TColor Value);
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* Value) { font_->Assign(Value); }

  // The control's text: a form's title, a hint window's text.
  const std::string& Caption() const { return caption_; }
  virtual void SetCaption(const std::string& Value);

  // Queues a repaint of the control's area; painted when the message loop is idle.
  virtual void Invalidate();
  // Paints what is queued for the control's window now.
  virtual void Update();
  void Repaint() {
    Invalidate();
    Update();
  }
  void Refresh() { Repaint(); }

  // Sends a message to the control at once (WM_SYSCOMMAND 0xF012 runs the window move loop).
  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
  virtual void WndProc(TMessage& Message);

  // Mouse handling: the platform calls these with control pixels; the inherited ones raise the
  // events. Click runs on a left-button release inside the control that was pressed.
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  // The mouse entered or left the control.
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;
  TConstrainedResizeEvent OnConstrainedResize;
  TContextPopupEvent OnContextPopup;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;
  TStartDockEvent OnStartDock;
  TEndDragEvent OnEndDock;

  // What the platform calls; the inherited ones raise the events.
  // A right press: true when handled (the popup menu is then not shown).
  virtual bool DoContextPopup(TPoint MousePos);
  virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, int X, int Y);
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual void DoEndDrag(TObject* Target, int X, int Y);
  virtual void DoStartDock(TDragDockObject*& DragObject);
  virtual void DoEndDock(TObject* Target, int X, int Y);
  // The size limits applying to a size change (OnCanResize, then OnConstrainedResize); false
  // when the change is refused. NewWidth and NewHeight come back within the limits.
  bool CheckNewSize(int& NewWidth, int& NewHeight);

 protected:
  // Called after the size changed.
  virtual void Resize();
  virtual void FontChanged();
  // Called when the parent's ShowHint changed (for ParentShowHint).
  void ParentShowHintChanged();

 private:
  friend class TWinControl;

  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TAlign align_ = alNone;
  bool visible_ = true;
  bool enabled_ = true;
  std::string hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TCursor cursor_ = crDefault;
  TColor color_ = clBtnFace;
  std::unique_ptr<TFont> font_;
  std::string caption_;

  // Keeps the anchors' distances: the bounds and the parent's client size they belong to.
  void KeepAnchorBase();
  void ApplyAnchors(const TRect& ParentClient);
  friend class TDragManager;
  friend class TBasicAction;
  friend class TPopupMenu;
  TBasicAction* action_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
  TAnchors anchors_{akLeft, akTop};
  TRect anchorBounds_;
  TSize anchorParent_;
  bool anchorKnown_ = false;
  bool anchoring_ = false;
  std::unique_ptr<TSizeConstraints> constraints_;
  TDragMode dragMode_ = dmManual;
  TDragKind dragKind_ = dkDrag;
  TCursor dragCursor_ = crDrag;
  TWinControl* hostDockSite_ = nullptr;
  int helpContext_ = 0;
};

// Number * Numerator / Denominator in 64 bits, rounded to nearest (halves away from zero); -1
// for a zero Denominator.
int MulDiv(int Number, int Numerator, int Denominator);

class TControlDC;

// A control without a window of its own. It paints on its parent's surface: its Canvas has (0, 0)
// at the control's top-left and is clipped to the control (and, while painting, to the area being
// repainted).
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;

  TCanvas* Canvas();
  // Draws the control; the inherited Paint draws nothing.
  virtual void Paint() {}
  // The background pick-up of translucent controls: copies what the parent window shows under
  // the control now (GetDC of the parent's Handle, BitBlt from the control's place, ReleaseDC)
  // to (0, 0) of Dest, Width x Height.
  void PickUpBackground(HDC Dest);

  // The framework's paint of the control, limited to Clip (parent client pixels).
  void PaintClipped(const TRect& Clip);
  bool InPaint() const { return inPaint_; }

 private:
  void SyncCanvas();

  std::unique_ptr<TControlDC> dc_;
  std::unique_ptr<TCanvas> canvas_;
  bool inPaint_ = false;
};

}  // namespace lyth
