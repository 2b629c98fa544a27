/// @file
/// Dragging controls inside the program: drag objects and the drag manager that follows the mouse
/// from the start of a drag (or dock) to the drop, asking targets whether they accept.
#pragma once

#include <cstdint>
#include <memory>

#include "lyth/platform/backend/Backend.h"
#include "lyth/platform/framework/Control.h"

namespace lyth {

class TWinControl;

/// What is dragged. A handler of OnStartDrag may make its own (and keeps it); else the platform
/// makes a TDragControlObject for the control.
class TDragObject : public TObject {
 public:
  /// The cursor while over a target that accepts (Accepted) or not.
  virtual TCursor GetDragCursor(bool Accepted, int X, int Y);
  TPoint DragPos;                  ///< the mouse, screen pixels
  TControl* DragTarget = nullptr;  ///< the target under the mouse
  bool Dropped = false;            ///< set once the object was dropped on a target that took it
};

/// The drag object of a dragged control, made by the platform.
class TDragControlObject : public TDragObject {
 public:
  /// The drag object of AControl (not owned).
  explicit TDragControlObject(TControl* AControl) : control_(AControl) {}
  /// The dragged control.
  TControl* Control() const { return control_; }
  /// The control's DragCursor where accepted, crNo elsewhere.
  TCursor GetDragCursor(bool Accepted, int X, int Y) override;

 private:
  TControl* control_;
};

/// A control dragged for docking.
class TDragDockObject : public TDragControlObject {
 public:
  /// The dock object of AControl (not owned).
  explicit TDragDockObject(TControl* AControl) : TDragControlObject(AControl) {}
  /// Where in the site the control would go: the side the dock manager chose (alNone: where it
  /// is dropped), and the rectangle (screen pixels).
  TAlign DropAlign = alNone;
  TRect DockRect;  ///< where the control would go, screen pixels
  /// The mouse relative to the control's top-left when the drag began.
  TPoint Offset;
};

/// One drag at a time, owned by the application.
class TDragManager {
 public:
  TDragManager();
  ~TDragManager();

  /// Pixels the mouse moves, pressed, before an armed drag starts.
  static constexpr int kDefaultThreshold = 5;

  /// Starts (Immediate) or arms a drag of Control from where the mouse is now.
  void BeginDrag(TControl* Control, bool Immediate, int Threshold);
  /// Ends the drag: dropped on the target under the mouse when it accepts (Drop), else refused.
  void EndDrag(bool Drop);
  /// Armed or started: the control being dragged.
  TControl* Source() const { return source_; }
  /// True once the drag has started (armed drags are not yet).
  bool Dragging() const { return source_ && started_; }
  /// The object being dragged (the platform's or the handler's), nullptr when none.
  TDragObject* DragObject() const { return object_; }
  /// The cursor while dragging.
  TCursor Cursor() const { return cursor_; }

  /// Input while armed or dragging (screen pixels); true when the drag took it.
  bool MouseMoved(TPoint Screen);
  /// A button went down while dragging: a right press cancels.
  bool MousePressed(TMouseButton Button);
  /// A button went up at Screen: the left button drops (an armed drag that never started is
  /// disarmed).
  bool MouseReleased(TMouseButton Button, TPoint Screen);
  /// A key went down while dragging: Escape cancels.
  bool KeyPressed(Word Key);
  /// Control is being destroyed: the drag forgets it (and ends when it is the source).
  void ControlDestroying(TControl* Control);

 private:
  void Start();
  void Move(TPoint Screen);
  void Finish(bool Drop);
  void Leave();
  /// The drop target for the point: any control for a drag, a dock site for a dock.
  TControl* FindTarget(TPoint Screen);
  bool Docking() const;

  TControl* source_ = nullptr;
  bool started_ = false;
  int threshold_ = kDefaultThreshold;
  TPoint startPos_;
  TDragObject* object_ = nullptr;  ///< the object in use (owned_ or the handler's)
  std::unique_ptr<TDragObject> owned_;
  TControl* target_ = nullptr;
  bool accepted_ = false;
  TCursor cursor_ = crDefault;
};

}  // namespace lyth
