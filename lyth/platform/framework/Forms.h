/// @file
/// Forms and the application: TForm, TApplication (message loop, mouse dispatch, hints), TScreen
/// and TMouse, and the globals Application, Screen and Mouse.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "lyth/platform/base/Platform.h"
#include "lyth/platform/framework/Control.h"
#include "lyth/platform/framework/HintWindow.h"
#include "lyth/platform/framework/WinControl.h"
#include "lyth/platform/graphics/Icon.h"

namespace lyth {

class TDragManager;
class TMenuWindow;

/// The frame of a form: none, a fixed or a sizeable frame with a caption, a dialog frame, or a
/// tool window's (smaller caption) fixed or sizeable frame.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
/// Where a form is placed when it is shown. Stored and read back; forms stay where Left and Top
/// put them (poDesigned).
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};

/// A top-level window. Left, Top, Width and Height are its outer rectangle on the screen; its
/// controls lie in the client area inside the frame that BorderStyle (or the style word) gives it.
/// A form is created hidden.
class TForm : public TCustomControl {
 public:
  /// A hidden form with a 320 x 240 client area, owned by AOwner (Application->CreateForm: the
  /// application); it is in Screen's list while it exists.
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  /// Completes the creation after the constructor: reads the form resource named after the
  /// registered class (when the program carries one) and then raises OnCreate.
  /// Application->CreateForm calls it; code that creates a form with new calls it itself.
  virtual void AfterConstruction();

  /// The frame (bsSizeable unless set).
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  /// Keeps the client size; the frame changes around it.
  void SetBorderStyle(TFormBorderStyle Value);
  /// Where the form is placed when shown (see TPosition).
  TPosition Position() const { return position_; }
  /// Sets Position.
  void SetPosition(TPosition Value) { position_ = Value; }

  /// Hides the form; closing the main form ends the application.
  void Close();

  /// Fills the client area with Color.
  void Paint() override;

  /// The windowed control that has the focus (nullptr: the form itself). Setting it raises OnExit
  /// of the old one, then OnEnter of the new one.
  TWinControl* ActiveControl() const { return activeControl_; }
  /// Gives Control (a window on this form, or nullptr for the form itself) the focus.
  void SetActiveControl(TWinControl* Control);
  /// Moves the focus to the next (or previous) TabStop window that can take it, in creation
  /// order, around the end.
  void SelectNext(bool Forward);
  /// The form sees every key before the focused control does.
  bool KeyPreview() const { return keyPreview_; }
  /// Sets KeyPreview.
  void SetKeyPreview(bool Value) { keyPreview_ = Value; }

  /// The resolution the form was laid out at. A form read from a resource whose PixelsPerInch
  /// differs from the screen's is scaled by the ratio when it has been read (positions, sizes and
  /// font heights; pictures are not) unless Scaled is off; then PixelsPerInch is the screen's.
  int PixelsPerInch() const { return pixelsPerInch_; }
  /// Sets PixelsPerInch; read from a form resource, it asks for the scaling after the reading.
  void SetPixelsPerInch(int Value);
  /// Whether a form read from a resource is scaled to the screen's resolution (true unless set).
  bool Scaled() const { return scaled_; }
  /// Sets Scaled.
  void SetScaled(bool Value) { scaled_ = Value; }
  /// Keeps the form's place; scales its client size and its controls.
  void ChangeScale(int M, int D) override;
  /// After the form resource has been read: scales the form from its stored PixelsPerInch to the
  /// screen's (see PixelsPerInch).
  void Loaded() override;
  /// Used by the framework: a control that goes loses the focus without events.
  void ForgetActiveControl(TControl* Control) {
    if (activeControl_ == Control) activeControl_ = nullptr;
  }

  /// Raised once the form is complete: after the constructor and the form resource.
  TNotifyEvent OnCreate;
  /// Kept for form resources; OnCreate always runs after the resource has been read.
  bool OldCreateOrder = false;
  /// Kept for form resources (the height of the designer's font); changes nothing.
  int TextHeight = 13;

 protected:
  void CreateParams(TCreateParams& Params) override;
  /// The window shows the application's icon.
  void CreateWnd() override;
  void CloseRequested() override;

 private:
  TFormBorderStyle borderStyle_ = bsSizeable;
  TPosition position_ = poDesigned;
  TWinControl* activeControl_ = nullptr;
  bool keyPreview_ = false;
  int pixelsPerInch_ = 96;
  bool pixelsPerInchRead_ = false;
  bool scaled_ = true;
};

/// The program's application object (the global Application). It owns the forms made with
/// CreateForm and the hint window, runs the message loop, dispatches the mouse to controls and
/// times the hints.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  /// Makes the hint window. The program has installed its backend before (SetBackend); without
  /// one this raises EPlatformError.
  void Initialize();
  /// Creates a form of class T owned by the application: Reference is set as soon as the object
  /// exists, before the form resource is read and OnCreate runs. The first form is the main form.
  template <typename T>
  void CreateForm(T*& Reference);
  /// Shows the main form and runs the message loop until Terminate (or the main form is closed).
  /// Returns at once when there is no main form.
  void Run();
  /// Ends Run at its next round.
  void Terminate() { terminated_ = true; }
  /// True once Terminate was called (or the main form closed).
  bool Terminated() const { return terminated_; }
  /// Handles everything that is pending (input, due hint timers, painting) and returns.
  void ProcessMessages();
  /// One round of the loop without waiting: input, due timers, painting. True when anything ran.
  bool HandlePending();
  /// Rounds of HandlePending until nothing is left: every queued input delivered, due timers run,
  /// windows painted. EPlatformError when that never ends (a paint that always invalidates again).
  void RunUntilIdle();

  /// The first form made with CreateForm (not owned by the caller), or nullptr.
  TForm* MainForm() const { return mainForm_; }
  /// The program's icon, shown for every form's window: Initialize reads the icon resource
  /// MAINICON (and MAINICON_ALPHA, see TIcon) when the program has one, else it stays empty and
  /// the windows have none. A change shows on the windows at once.
  TIcon* Icon() { return &icon_; }

  /// Whether hints are shown at all (true unless set).
  bool ShowHint() const { return showHint_; }
  /// Off frees the hint window; on creates a new one from HintWindowClass with HintColor.
  void SetShowHint(bool Value);
  /// The hint window's background (clInfoBk unless set).
  TColor HintColor() const { return hintColor_; }
  /// Sets HintColor, also of the hint window there is.
  void SetHintColor(TColor Value);
  /// Milliseconds the pointer rests on a control before its hint shows (500 unless set).
  int HintPause() const { return hintPause_; }
  /// Sets HintPause, in milliseconds.
  void SetHintPause(int Ms) { hintPause_ = Ms; }
  /// Milliseconds a hint stays shown (2500 unless set).
  int HintHidePause() const { return hintHidePause_; }
  /// Sets HintHidePause, in milliseconds.
  void SetHintHidePause(int Ms) { hintHidePause_ = Ms; }
  /// The current hint window (nullptr while hints are off).
  THintWindow* HintWindow() const { return hintWindow_; }
  /// True while a hint is shown.
  bool HintShowing() const { return hintShowing_; }
  /// Hides the hint; a new one comes only after the mouse enters another control.
  void CancelHint();

  /// The control that receives the mouse until the button is released.
  TControl* CaptureControl() const { return capture_; }
  /// Makes Control receive the mouse until the button is released (nullptr: none).
  void SetCaptureControl(TControl* Control);
  /// The control under the mouse.
  TControl* MouseControl() const { return hover_; }
  /// The topmost enabled control at a screen point in the program's windows (hint and menu
  /// windows left out), nullptr when none.
  TControl* ControlAtScreen(TPoint P);

  /// Dragging inside the program.
  TDragManager& DragManager() { return *dragManager_; }
  /// The open popup menu's window, nullptr when none.
  TMenuWindow* MenuWindow() const { return menuWindow_; }
  /// The cursor shape that the window under the mouse shows now.
  TCursor CurrentCursor() const { return cursor_; }

  /// Frees every form and the hint window and starts afresh (not terminated, hints on, no main
  /// form): for tests and tools that run several sessions in one program.
  void Reset();

  /// @name Used by the framework
  /// Called by the platform's windows, controls, drags and menus; not for programs.
  /// @{
  void RegisterWindow(TWinControl* Window);
  void UnregisterWindow(TWinControl* Window);
  void ControlDestroying(TControl* Control);
  void MouseMoved(TWinControl* Window, TShiftState Shift, int X, int Y);
  void MousePressed(TWinControl* Window, TMouseButton Button, TShiftState Shift, int X, int Y);
  void MouseReleased(TWinControl* Window, TMouseButton Button, TShiftState Shift, int X, int Y);
  void MouseLeft(TWinControl* Window);
  void KeyPressed(TWinControl* Window, Word Key, TShiftState Shift);
  void KeyReleased(TWinControl* Window, Word Key, TShiftState Shift);
  void CharTyped(TWinControl* Window, char Key);
  /// A control's cursor or the drag changed: show the cursor again.
  void CursorChanged();
  void MenuOpened(TMenuWindow* Window);
  void MenuClosed(TMenuWindow* Window);
  /// @}

 private:
  /// Keyboard: MousePos (-1, -1) for the handlers, the menu at the control's centre.
  bool ContextPopup(TControl* Control, TPoint Screen, bool Keyboard = false);
  TForm* KeyForm(TWinControl* Window);
  TControl* HitTest(TWinControl* Window, TPoint P);
  void SetMouseControl(TControl* Control);
  void HideHint();
  void ShowHintFor(TControl* Control);
  bool RunTimers();
  bool PaintWindows();
  int WaitTimeout();
  void FreeHintWindow();
  void MakeHintWindow();
  void IconChanged();

  TForm* mainForm_ = nullptr;
  TIcon icon_;
  bool terminated_ = false;
  bool showHint_ = true;
  TColor hintColor_ = clInfoBk;
  int hintPause_ = 500;
  int hintHidePause_ = 2500;
  THintWindow* hintWindow_ = nullptr;  ///< owned through the component list
  bool hintShowing_ = false;
  TControl* hintControl_ = nullptr;
  std::optional<std::uint64_t> hintShowAt_;
  std::optional<std::uint64_t> hintHideAt_;

  std::vector<TWinControl*> windows_;
  TControl* capture_ = nullptr;
  TWinControl* captureWindow_ = nullptr;
  TControl* hover_ = nullptr;
  TControl* pressed_ = nullptr;
  TControl* calling_ = nullptr;  ///< the control being called; cleared when it is destroyed
  std::unique_ptr<TDragManager> dragManager_;
  TMenuWindow* menuWindow_ = nullptr;    ///< owned by its menu
  TWinControl* cursorWindow_ = nullptr;  ///< the window the mouse was last reported in
  TCursor cursor_ = crDefault;
  struct TLastPress {
    std::uint64_t Time = 0;
    TPoint Pos;
    TMouseButton Button = mbLeft;
    TControl* Control = nullptr;
    bool Double = false;
  } lastPress_;
};

/// The screen: its size, and the forms that exist.
class TScreen {
 public:
  /// The screen's width in pixels.
  int Width() const;
  /// The screen's height in pixels.
  int Height() const;
  /// The screen's resolution (the backend's; 96 when the desktop says nothing).
  int PixelsPerInch() const;
  /// The number of forms that exist.
  int FormCount() const { return static_cast<int>(forms_.size()); }
  /// A cursor for every window of the program while it is not crDefault (crHourGlass while
  /// busy); crDefault gives each control its own again.
  TCursor Cursor() const { return cursor_; }
  /// Sets Cursor; the shown cursor changes at once.
  void SetCursor(TCursor Value);
  /// The form at Index, in creation order (others raise std::out_of_range).
  TForm* Forms(int Index) const { return forms_.at(Index); }

  /// Used by TForm's constructor: adds Form to the list.
  void AddForm(TForm* Form) { forms_.push_back(Form); }
  /// Used by TForm's destructor: takes Form out of the list.
  void RemoveForm(TForm* Form);

 private:
  std::vector<TForm*> forms_;
  TCursor cursor_ = crDefault;
};

/// The mouse (the global Mouse).
class TMouse {
 public:
  /// The cursor's position in screen pixels.
  TPoint CursorPos() const;
};

/// The application, screen and mouse are parts of the platform object
/// (lyth/platform/base/Platform.h); Application, Screen and Mouse reach them like pointers.
TApplication& ApplicationInstance();
/// The screen part (see ApplicationInstance).
TScreen& ScreenInstance();
/// The mouse part (see ApplicationInstance).
TMouse& MouseInstance();
/// The application: Application->Run().
inline constexpr TGlobalRef<TApplication, &ApplicationInstance> Application{};
inline constexpr TGlobalRef<TScreen, &ScreenInstance> Screen{};  ///< the screen: Screen->Width()
inline constexpr TGlobalRef<TMouse, &MouseInstance> Mouse{};     ///< the mouse: Mouse->CursorPos()

template <typename T>
void TApplication::CreateForm(T*& Reference) {
  static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes forms");
  T* form = new T(this);  // owned by the application from its base constructor on
  Reference = form;
  form->AfterConstruction();
  if (!mainForm_) {
    mainForm_ = form;
    form->HandleNeeded();
  }
}

}  // namespace lyth
