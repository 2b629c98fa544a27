/// @file
/// Popup menus: TPopupMenu with its TMenuItem entries, shown in a plain menu window at the pointer.
/// The window closes on a click outside it or Escape; an item runs on a release over it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/components/Component.h"
#include "lyth/platform/framework/WinControl.h"

namespace lyth {

class TPopupMenu;
class TMenuWindow;

/// One entry. Caption "-" is a separator line; "&" marks the next character as the accelerator
/// (underlined; "&&" is a plain "&").
class TMenuItem : public TComponent {
 public:
  /// An enabled, visible, unchecked item without caption, owned by AOwner and in no menu.
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  /// The item's text, UTF-8 (see the class).
  const std::string& Caption() const { return caption_; }
  /// Sets Caption.
  void SetCaption(const std::string& Value) { caption_ = Value; }
  /// Whether a check mark is shown beside the item.
  bool Checked() const { return checked_; }
  /// Sets Checked.
  void SetChecked(bool Value) { checked_ = Value; }
  /// Whether the item can be chosen (true unless set); a disabled one is greyed.
  bool Enabled() const { return enabled_; }
  /// Sets Enabled.
  void SetEnabled(bool Value) { enabled_ = Value; }
  /// Whether the item is in the shown menu (true unless set).
  bool Visible() const { return visible_; }
  /// Sets Visible.
  void SetVisible(bool Value) { visible_ = Value; }
  /// True for a separator (Caption "-").
  bool IsLine() const { return caption_ == "-"; }

  /// The menu the item is in (nullptr: none).
  TPopupMenu* Menu() const { return menu_; }
  /// A form puts an item into the menu it is nested in.
  void SetParentComponent(TComponent* Value) override;
  TComponent* GetParentComponent() const override;

  /// Raises OnClick.
  virtual void Click();
  /// Raised when the item is chosen, with the item as sender.
  TNotifyEvent OnClick;

 private:
  friend class TPopupMenu;
  TPopupMenu* menu_ = nullptr;
  std::string caption_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
};

/// A menu that opens at the pointer, on a right press over a control whose PopupMenu it is or by
/// Popup.
class TPopupMenu : public TComponent {
 public:
  /// An empty, closed menu owned by AOwner.
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  /// The items in order (not owned: their owner frees them, and they leave the menu then).
  int Count() const { return static_cast<int>(items_.size()); }
  /// The item at Index (0..Count() - 1; not owned).
  TMenuItem* Items(int Index) const { return items_.at(Index); }
  /// Appends Item (not owned), taking it out of another menu first; nothing for nullptr or an item
  /// already here.
  void Add(TMenuItem* Item);
  /// Takes Item out of the menu (nothing when it is not in it).
  void Remove(TMenuItem* Item);

  /// Raises OnPopup, then shows the menu with its top-left at the screen point (moved to stay on
  /// the screen), topmost and without taking the focus from the form.
  virtual void Popup(int X, int Y);
  /// Closes the menu when it is shown.
  void CloseUp();
  /// True while the menu is shown.
  bool Showing() const;
  /// The menu window while shown (nullptr otherwise).
  TMenuWindow* Window() const { return window_.get(); }
  /// The control whose right press opened the menu.
  TControl* PopupComponent() const { return popupComponent_; }
  /// Sets PopupComponent (not owned).
  void SetPopupComponent(TControl* Value) { popupComponent_ = Value; }

  /// Raised just before the menu is shown, with the menu as sender.
  TNotifyEvent OnPopup;

 private:
  friend class TControl;
  friend class TMenuWindow;
  void AddClient(TControl* Control);
  void RemoveClient(TControl* Control);
  /// The window asks to close (an item ran, a click outside, Escape); Item runs after.
  void Closed(TMenuItem* Item);

  std::vector<TMenuItem*> items_;
  std::vector<TControl*> clients_;  ///< controls whose PopupMenu this is
  TControl* popupComponent_ = nullptr;
  std::unique_ptr<TMenuWindow> window_;
};

/// The window a shown popup menu lives in: the platform's plain menu look (menu colour, a raised
/// frame, the selected item in the highlight colours, disabled items greyed, check marks,
/// separators, the accelerator underlined). It holds the pointer while shown.
class TMenuWindow : public TCustomControl {
 public:
  /// The window of Menu (which owns it and outlives it).
  TMenuWindow(TPopupMenu& Menu);
  ~TMenuWindow() override;

  /// The menu shown.
  TPopupMenu& Menu() const { return menu_; }
  /// The item at a client point, nullptr for none (or a separator).
  TMenuItem* ItemAt(TPoint P);
  /// The client rectangle of an item, empty when it is hidden.
  TRect ItemRect(TMenuItem* Item);
  /// The highlighted item, nullptr when none.
  TMenuItem* Selected() const { return selected_; }

  /// Draws the items in the platform's plain menu look (see the class).
  void Paint() override;
  /// Input from the application while the menu is open (client pixels; outside presses close it).
  void MenuMouseMove(int X, int Y);
  /// A press at (X, Y): outside the window it closes the menu.
  void MenuMouseDown(int X, int Y);
  /// A release at (X, Y): over an enabled item it runs it (not the release of the opening press
  /// before the pointer moved).
  void MenuMouseUp(int X, int Y);
  /// A key: Escape closes, Up and Down move the selection, Enter or Space runs the selected
  /// item, an accelerator letter runs its item.
  void MenuKeyDown(Word Key);
  /// The window system closed the window (a compositor dismissing the pop-up on a press
  /// elsewhere): the menu closes, running no item.
  void CloseRequested() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  bool PopupTakesInput() const override { return true; }

 private:
  friend class TPopupMenu;
  void Layout();
  void Select(TMenuItem* Item);
  void Run(TMenuItem* Item);

  TPopupMenu& menu_;
  TMenuItem* selected_ = nullptr;
  bool moved_ = false;  ///< the pointer moved since the menu opened
  TPoint openedAt_;
  struct TEntry {
    TMenuItem* Item;
    TRect Rect;
  };
  std::vector<TEntry> entries_;
};

/// The caption without its accelerator marks, and the byte index of the underlined character (-1
/// for none); Length, when given, receives that character's length in bytes (UTF-8; 0 for none).
std::string StripAccelerator(const std::string& Caption, int& Underlined, int* Length = nullptr);

}  // namespace lyth
