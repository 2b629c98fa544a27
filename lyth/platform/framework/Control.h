/// @file
/// Controls: the visual components. TControl carries position, size, alignment, visibility,
/// hints and mouse handling; TGraphicControl is a windowless control painting on its parent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lyth/platform/backend/Backend.h"
#include "lyth/platform/backend/Cursors.h"
#include "lyth/platform/base/PixelBudget.h"
#include "lyth/platform/components/Component.h"
#include "lyth/platform/framework/Windows.h"
#include "lyth/platform/graphics/Graphics.h"

namespace lyth {

class TWinControl;
class TGraphicControl;
struct TAccessibleInfo;

/// Where a control is kept in its parent's client area: not aligned, along an edge (taking the
/// whole width or height there) or filling what the other aligned controls leave.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

/// An edge of the parent a control keeps its distance to (Anchors).
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
/// The edges a control is anchored to (akLeft and akTop unless set).
using TAnchors = TSet<TAnchorKind>;
/// How a drag starts: by the program (BeginDrag) or by pressing and moving the mouse.
enum TDragMode { dmManual, dmAutomatic };
/// What a drag does: moves data between controls (dkDrag) or docks the control (dkDock).
enum TDragKind { dkDrag, dkDock };
/// Where a drag is relative to the target asked: entering it, leaving it or moving over it.
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

class TBasicAction;
class TPopupMenu;
class TSizeConstraints;
class TDragObject;
class TDragDockObject;

/// A mouse button went down or up at (X, Y), the control's pixels.
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
/// The mouse moved to (X, Y), the control's pixels.
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
/// MousePos in the control's pixels; a handler that sets Handled keeps the popup menu closed.
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
/// Source is the dragged control (or the drag object its OnStartDrag made); X, Y in the target's
/// pixels. Accept starts true when the handler is assigned.
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
/// Source was dropped on the control at (X, Y), the control's pixels.
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
/// Target is the control that took the drop, nullptr when the drag was refused or cancelled.
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
/// The handler may give a drag object of its own (it stays the handler's); else the platform
/// makes one.
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
/// As TStartDragEvent, for a dock.
using TStartDockEvent = std::function<void(TObject* Sender, TDragDockObject*& DragObject)>;
/// Clearing Resize refuses the new size (and the move that came with it).
using TCanResizeEvent =
    std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
/// The limits that apply to this size change, starting from Constraints (0: no limit).
using TConstrainedResizeEvent = std::function<void(TObject* Sender, int& MinWidth, int& MinHeight,
                                                   int& MaxWidth, int& MaxHeight)>;
/// Key is a virtual key code (lyth/platform/backend/Keys.h); setting it to 0 swallows the key.
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
/// Key is the character typed; setting it to 0 swallows it.
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

/// A message sent to a control (Perform) with its two parameters and the result the control
/// gives.
struct TMessage {
  UINT Msg = 0;        ///< the message number (WM_...)
  WPARAM WParam = 0;   ///< the first parameter
  LPARAM LParam = 0;   ///< the second parameter
  LRESULT Result = 0;  ///< what the control answers
};

/// A control has a parent window (the window it lies in and paints on), which is not its owner:
/// the owner frees it. Coordinates (Left, Top) are client pixels of the parent; for a top-level
/// window they are screen pixels of its outer rectangle.
class TControl : public TComponent {
 public:
  /// A visible, enabled control of size 0 x 0 at (0, 0) without parent, owned by AOwner.
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  /// The window the control lies in and paints on (not its owner), or nullptr.
  TWinControl* Parent() const { return parent_; }
  /// Moves the control into another window (nullptr: none), after the controls already there.
  virtual void SetParent(TWinControl* AParent);
  /// The form reader's way to set the parent: a TWinControl becomes the parent.
  void SetParentComponent(TComponent* Value) override;
  TComponent* GetParentComponent() const override;

  /// The left edge in the parent's client pixels (a top-level window: the screen's).
  int Left() const { return left_; }
  /// The top edge in the parent's client pixels (a top-level window: the screen's).
  int Top() const { return top_; }
  /// The width in pixels, frame included.
  int Width() const { return width_; }
  /// The height in pixels, frame included.
  int Height() const { return height_; }
  /// SetBounds with a new Left.
  void SetLeft(int Value);
  /// SetBounds with a new Top.
  void SetTop(int Value);
  /// SetBounds with a new Width.
  void SetWidth(int Value);
  /// SetBounds with a new Height.
  void SetHeight(int Value);
  /// Moves and resizes in one step; repaints the old and the new area and realigns the parent. A
  /// negative width or height is 0; a size or position past the platform's limits
  /// (lyth/platform/base/Limits.h: kMaxControlSide, kMaxControlPosition, kMaxBitmapBytes) raises
  /// EPlatformError and changes nothing, so that every edge and sum of edges stays in range.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  /// Left, Top, Left + Width, Top + Height: the control's place in its parent.
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  /// SetBounds to the rectangle.
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }

  /// The area inside the control in its own pixels, (0, 0) at the top-left of the client area.
  virtual TRect ClientRect() const { return {0, 0, width_, height_}; }
  /// The client area's width.
  int ClientWidth() const { return ClientRect().Width(); }
  /// The client area's height.
  int ClientHeight() const { return ClientRect().Height(); }
  /// Resizes the control so that its client area gets the given size.
  virtual void SetClientWidth(int Value);
  /// As SetClientWidth, for the height.
  virtual void SetClientHeight(int Value);
  /// Screen position of the client area's (0, 0).
  virtual TPoint ClientOrigin() const;
  /// A point in the control's client pixels in screen pixels.
  TPoint ClientToScreen(TPoint P) const;
  /// A point in screen pixels in the control's client pixels.
  TPoint ScreenToClient(TPoint P) const;

  /// How the control is aligned in its parent (alNone unless set).
  TAlign Align() const { return align_; }
  /// Sets Align and realigns the parent when it changes.
  void SetAlign(TAlign Value);

  /// Whether the control is shown (true unless set); see Showing.
  bool Visible() const { return visible_; }
  /// Shows or hides the control: repaints its place and realigns an aligned one.
  virtual void SetVisible(bool Value);
  /// SetVisible(true).
  void Show() { SetVisible(true); }
  /// SetVisible(false).
  void Hide() { SetVisible(false); }
  /// Visible, and so is every parent up to a top-level window that is shown.
  virtual bool Showing() const;

  /// Whether the control takes input (true unless set).
  bool Enabled() const { return enabled_; }
  /// Sets Enabled and repaints when it changes.
  virtual void SetEnabled(bool Value);

  /// The text of the control's hint, UTF-8; shown while ShowHint is on.
  const std::string& Hint() const { return hint_; }
  /// Sets Hint.
  void SetHint(const std::string& Value) { hint_ = Value; }
  /// Whether resting the pointer on the control shows its hint.
  bool ShowHint() const { return showHint_; }
  /// Sets ShowHint (and clears ParentShowHint); children following it follow.
  void SetShowHint(bool Value);
  /// With ParentShowHint the control follows its parent's ShowHint until ShowHint is written.
  bool ParentShowHint() const { return parentShowHint_; }
  /// Sets ParentShowHint; true takes the parent's ShowHint at once.
  void SetParentShowHint(bool Value);

  /// The pointer's shape over the control (crDefault unless set).
  TCursor Cursor() const { return cursor_; }
  /// Sets Cursor; the shown cursor changes at once when the pointer is over the control.
  void SetCursor(TCursor Value);

  /// The action the control follows: its Enabled, Visible, Hint (and Caption, where the control
  /// shows its Caption) flow to the control; Click runs it. Not owned; cleared when it goes.
  TBasicAction* Action() const { return action_; }
  /// Follows Value (not owned; nullptr: none) and takes its settings at once.
  void SetAction(TBasicAction* Value);
  /// The action changed (or was just assigned): take its settings.
  virtual void ActionChange(TBasicAction* Sender);

  /// The edges the control keeps its distances to when its parent's client area changes size;
  /// left and right (top and bottom) both anchored stretch it. Ignored while aligned.
  TAnchors Anchors() const { return anchors_; }
  /// Sets Anchors; the distances of now are kept from then on.
  void SetAnchors(TAnchors Value);
  /// Minimum and maximum sizes (0: none), applied to every size change.
  TSizeConstraints* Constraints() const { return constraints_.get(); }
  /// Copies the limits of Value into the control's own Constraints.
  void SetConstraints(TSizeConstraints* Value);

  /// The menu a right press opens when OnContextPopup does not handle it. Not owned.
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  /// Sets PopupMenu (not owned; nullptr: none); cleared when the menu is destroyed.
  void SetPopupMenu(TPopupMenu* Value);

  /// Dragging: dmAutomatic starts a drag (or a dock, with dkDock) when the left button is pressed
  /// on the control and the mouse then moves more than the drag threshold.
  TDragMode DragMode() const { return dragMode_; }
  /// Sets DragMode.
  void SetDragMode(TDragMode Value) { dragMode_ = Value; }
  /// Whether dragging the control drags it (dkDrag) or docks it (dkDock).
  TDragKind DragKind() const { return dragKind_; }
  /// Sets DragKind.
  void SetDragKind(TDragKind Value) { dragKind_ = Value; }
  /// The cursor while the control is dragged over a target that accepts it.
  TCursor DragCursor() const { return dragCursor_; }
  /// Sets DragCursor (crDrag unless set).
  void SetDragCursor(TCursor Value) { dragCursor_ = Value; }
  /// Starts dragging the control with the left button held: at once, or once the mouse has moved
  /// more than Threshold pixels (-1: the platform's 5) from where it is now.
  void BeginDrag(bool Immediate, int Threshold = -1);
  /// Ends the drag of this control: dropped where the mouse is (when a target accepts) or not.
  void EndDrag(bool Drop);
  /// True while the control is being dragged.
  bool Dragging() const;
  /// The dock site the control was docked into, nullptr when it was not docked.
  TWinControl* HostDockSite() const { return hostDockSite_; }

  /// Stored and read back; there is no help system.
  int HelpContext() const { return helpContext_; }
  /// Sets HelpContext.
  void SetHelpContext(int Value) { helpContext_ = Value; }

  /// Scales position and size by M / D (the form's resolution changes): edges are scaled, so
  /// adjacent controls stay adjacent; the font height too. Pictures are not scaled.
  virtual void ChangeScale(int M, int D);

  /// The background colour (clBtnFace unless set).
  TColor Color() const { return color_; }
  /// Sets Color and repaints when it changes.
  virtual void SetColor(TColor Value);
  /// The control's font, owned by the control; a change repaints (FontChanged).
  TFont* Font() const { return font_.get(); }
  /// Copies Value into the control's own font.
  void SetFont(TFont* Value) { font_->Assign(Value); }

  /// The control's text: a form's title, a hint window's text.
  const std::string& Caption() const { return caption_; }
  /// Sets Caption and repaints when it changes.
  virtual void SetCaption(const std::string& Value);

  /// Queues a repaint of the control's area; painted when the message loop is idle.
  virtual void Invalidate();
  /// Paints what is queued for the control's window now.
  virtual void Update();
  /// Invalidate, then Update: repaints the control now.
  void Repaint() {
    Invalidate();
    Update();
  }
  /// Repaint.
  void Refresh() { Repaint(); }

  /// Sends a message to the control at once (WM_SYSCOMMAND 0xF012 runs the window move loop).
  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
  /// Handles a message sent by Perform; the base handles none.
  virtual void WndProc(TMessage& Message);

  /// Focus: the control that has it gets the keyboard. A window takes it when it is enabled and
  /// showing; a windowless control only when it is also a tab stop (TabStop, which windows start
  /// with and windowless controls do not). Tab and Shift+Tab move it through the tab stops of the
  /// form in creation order, windows and windowless controls alike; a press gives it to the
  /// control pressed.
  bool TabStop() const { return tabStop_; }
  /// Sets TabStop (true unless set for windows, false for windowless controls).
  void SetTabStop(bool Value) { tabStop_ = Value; }
  /// True when the control can take the focus: it and every parent are visible and enabled (a
  /// windowless control: and it is a tab stop).
  virtual bool CanFocus() const;
  /// True when Tab stops at the control now: TabStop and CanFocus. A control that stands for a
  /// group (a radio button) answers for the group.
  virtual bool IsTabStop() const;
  /// True while the control has the focus.
  bool Focused() const;
  /// Gives the control the focus (DoExit of the control that had it, then DoEnter).
  void SetFocus();
  /// True while the control has the focus and its form shows focus cues (after a key, not after a
  /// mouse press): what a control that draws a focus cue asks in its Paint.
  bool ShowsFocusCue() const;
  /// The control got the focus; the base does nothing (a window raises OnEnter).
  virtual void DoEnter();
  /// The control lost the focus; the base does nothing (a window raises OnExit).
  virtual void DoExit();
  /// A key went down while the control has the focus; setting Key to 0 swallows it (a window
  /// raises OnKeyDown). A key left as it was goes on to the form's own keys (Enter: the default
  /// control, Alt with a letter: a mnemonic).
  virtual void KeyDown(Word& Key, TShiftState Shift);
  /// A key went up (a window raises OnKeyUp).
  virtual void KeyUp(Word& Key, TShiftState Shift);
  /// A key typed the character Key (a window raises OnKeyPress).
  virtual void KeyPress(char& Key);
  /// The mnemonic: AcceleratorOf the control's text (Caption), or 0 when it has none. Alt with
  /// that key, in the control's form, runs AcceleratorPressed.
  virtual char Accelerator() const;
  /// Alt with the mnemonic was pressed: the base gives the control the focus and clicks it.
  virtual void AcceleratorPressed();

  /// What a screen reader is told of the control (Accessible.h): the base gives the role Filler,
  /// the framework's Caption as name, the Hint as description and the states every control has
  /// (enabled, sensitive, visible, showing, focusable, focused); a control that draws text or
  /// acts on a click says more.
  virtual void GetAccessibleInfo(TAccessibleInfo& Info) const;

  /// Mouse handling: the platform calls these with control pixels; the inherited ones raise the
  /// events. Click runs on a left-button release inside the control that was pressed.
  virtual void Click();
  /// A double click: raises OnDblClick.
  virtual void DblClick();
  /// A button went down at (X, Y): raises OnMouseDown.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  /// A button went up at (X, Y): raises OnMouseUp.
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  /// The mouse moved to (X, Y): raises OnMouseMove.
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  /// The mouse entered or left the control.
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}  ///< see MouseEnter

  TNotifyEvent OnClick;                         ///< a click (Click), unless an Action is assigned
  TNotifyEvent OnDblClick;                      ///< a double click
  TMouseEvent OnMouseDown;                      ///< a button went down over the control
  TMouseEvent OnMouseUp;                        ///< a button went up
  TMouseMoveEvent OnMouseMove;                  ///< the mouse moved over the control
  TNotifyEvent OnResize;                        ///< after the size changed
  TCanResizeEvent OnCanResize;                  ///< before a size change, which it may refuse
  TConstrainedResizeEvent OnConstrainedResize;  ///< before a size change, for its limits
  TContextPopupEvent OnContextPopup;            ///< a right press, before the popup menu
  TDragOverEvent OnDragOver;                    ///< a drag over the control: accept it or not
  TDragDropEvent OnDragDrop;                    ///< a drag dropped on the control
  TStartDragEvent OnStartDrag;                  ///< a drag of the control starts
  TEndDragEvent OnEndDrag;                      ///< a drag of the control ended
  TStartDockEvent OnStartDock;                  ///< a dock of the control starts
  TEndDragEvent OnEndDock;                      ///< a dock of the control ended

  /// What the platform calls; the inherited ones raise the events.
  /// A right press: true when handled (the popup menu is then not shown).
  virtual bool DoContextPopup(TPoint MousePos);
  /// Source is dragged over the control at (X, Y): raises OnDragOver, which sets Accept.
  virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  /// Source was dropped at (X, Y): raises OnDragDrop.
  virtual void DragDrop(TObject* Source, int X, int Y);
  /// A drag of the control starts: raises OnStartDrag.
  virtual void DoStartDrag(TDragObject*& DragObject);
  /// A drag of the control ended on Target (nullptr: none): raises OnEndDrag.
  virtual void DoEndDrag(TObject* Target, int X, int Y);
  /// A dock of the control starts: raises OnStartDock.
  virtual void DoStartDock(TDragDockObject*& DragObject);
  /// A dock of the control ended on Target (nullptr: none): raises OnEndDock.
  virtual void DoEndDock(TObject* Target, int X, int Y);
  /// The size limits applying to a size change (OnCanResize, then OnConstrainedResize); false
  /// when the change is refused. NewWidth and NewHeight come back within the limits.
  bool CheckNewSize(int& NewWidth, int& NewHeight);

 protected:
  /// Called after the size changed.
  virtual void Resize();
  /// The bytes of pixels the control holds at a size of Width x Height (its surface, the caches
  /// of its own size), reserved from the pixel budget whenever the size is set: a size whose
  /// bytes the budget cannot give is refused there (EPlatformError) and changes nothing. None
  /// for a plain control.
  virtual std::uint64_t SizeCost(int Width, int Height) const;
  /// Reserves SizeCost again for the present size, after what it depends on changed.
  void SizeCostChanged();
  /// Called after the font changed; the base repaints.
  virtual void FontChanged();
  /// Called when the parent's ShowHint changed (for ParentShowHint).
  void ParentShowHintChanged();

 private:
  friend class TWinControl;
  friend class TGraphicControl;

  // The control and every parent are visible and enabled: what taking the focus asks first.
  bool VisibleAndEnabledUp() const;

  // This control as the window or the windowless control it is (nullptr otherwise), set by their
  // constructors: painting asks for every child, without a dynamic_cast each time.
  TWinControl* asWindow_ = nullptr;
  TGraphicControl* asGraphic_ = nullptr;
  TWinControl* parent_ = nullptr;
  TPixelCharge sizeCharge_;  // SizeCost of the present size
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

  /// Keeps the anchors' distances: the bounds and the parent's client size they belong to.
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
  bool tabStop_ = false;
};

/// The letter or digit after the first single '&' of Text, upper case; 0 when there is none ("&&"
/// stands for an ampersand and is skipped).
char AcceleratorOf(const std::string& Text);

/// Number * Numerator / Denominator in 64 bits, rounded to nearest (halves away from zero); -1
/// for a zero Denominator.
int MulDiv(int Number, int Numerator, int Denominator);

class TControlDC;

/// A control without a window of its own. It paints on its parent's surface: its Canvas has (0, 0)
/// at the control's top-left and is clipped to the control (and, while painting, to the area being
/// repainted).
class TGraphicControl : public TControl {
 public:
  /// A windowless control owned by AOwner.
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;

  /// The canvas on the parent's surface at the control's place, owned by the control.
  TCanvas* Canvas();
  /// Draws the control; the inherited Paint draws nothing.
  virtual void Paint() {}
  /// The background pick-up of translucent controls: copies what the parent window shows now
  /// under Area of the control (in the control's client coordinates; GetDC of the parent's Handle,
  /// BitBlt from there, ReleaseDC) to (0, 0) of Dest. ClientRect() picks up the whole control; a
  /// control that composes only a part of itself passes that part.
  void PickUpBackground(HDC Dest, const TRect& Area);

  /// The framework's paint of the control, limited to Clip (parent client pixels).
  void PaintClipped(const TRect& Clip);
  /// True while PaintClipped runs Paint.
  bool InPaint() const { return inPaint_; }

 private:
  void SyncCanvas();

  std::unique_ptr<TControlDC> dc_;
  std::unique_ptr<TCanvas> canvas_;
  bool inPaint_ = false;
};

}  // namespace lyth
