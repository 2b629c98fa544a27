/// @file
/// The application: TApplication (message loop, mouse and key dispatch, hints, the forms it owns)
/// and the global Application. Forms.h includes it, with TForm, Screen and Mouse.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "lyth/platform/base/Platform.h"
#include "lyth/platform/framework/Accessible.h"
#include "lyth/platform/framework/Control.h"
#include "lyth/platform/framework/HintWindow.h"
#include "lyth/platform/framework/WinControl.h"
#include "lyth/platform/graphics/Icon.h"

namespace lyth {

class TAccessibilityBridge;
class TDragManager;
class TForm;
class TMenuWindow;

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
  /// The control whose hint shows or is about to (nullptr: none).
  TControl* HintControl() const { return hintControl_; }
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

  /// The bridge to an accessibility bus (owned), or nullptr: the loop calls its Dispatch once a
  /// round and waits no longer than its WaitLimitMs. Installing one frees the one before; the
  /// bridge goes before the forms when the application is reset or destroyed.
  void SetAccessibilityBridge(std::unique_ptr<TAccessibilityBridge> Bridge);
  /// The installed bridge (not owned by the caller), or nullptr.
  TAccessibilityBridge* AccessibilityBridge() const { return accessibility_.get(); }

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
  void AccessibleTreeMade(TAccessibleTree* Tree);
  void AccessibleTreeGone(TAccessibleTree* Tree);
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
  std::unique_ptr<TAccessibilityBridge> accessibility_;
  std::vector<TAccessibleTree*> trees_;  ///< not owned; each tells when it goes
  bool wakes_ = false;                   ///< the backend waits on the bridge's WakeFd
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

/// The application is a part of the platform object (lyth/platform/base/Platform.h), as are the
/// screen and the mouse (Forms.h); Application reaches it like a pointer.
TApplication& ApplicationInstance();
/// The application: Application->Run().
inline constexpr TGlobalRef<TApplication, &ApplicationInstance> Application{};

// TForm is complete wherever a form class is: in the code that calls CreateForm.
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
