/*
 * Runs popup menus from opening to the click of the chosen item. TPopupMenu keeps the list of
 * items and owns a window only while the menu is open; Popup builds that window anew, and Layout
 * turns the visible items into the entries that painting, hit testing and the keyboard work from.
 * A choice, Escape or a press outside ends in TPopupMenu::Closed, which destroys the window before
 * the item's click runs. Window code must therefore not touch its members after calling Closed or
 * Run.
 */
#include "lyth/platform/framework/Menus.h"

#include <algorithm>
#include <cctype>

#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/text/Utf8.h"

namespace lyth {

namespace {

constexpr int kFrame = 2;         // raised frame of the window
constexpr int kCheckColumn = 18;  // room for the check mark left of the text
constexpr int kRightMargin = 18;
constexpr int kItemPadding = 6;  // above and below the text
constexpr int kSeparatorHeight = 8;
constexpr int kMinWidth = 80;

}  // namespace

// The index counts bytes of the stripped text: "Save &As" gives "Save As" with index 5 and length
// 1, and "A && B" gives "A & B" with index -1. Only the first mark sets the index, though later
// ones are stripped too. A lone "&" at the very end stays as text.
std::string StripAccelerator(const std::string& Caption, int& Underlined, int* Length) {
  std::string text;
  Underlined = -1;
  for (std::size_t i = 0; i < Caption.size(); ++i) {
    if (Caption[i] == '&' && i + 1 < Caption.size()) {
      ++i;
      if (Caption[i] != '&' && Underlined < 0) Underlined = static_cast<int>(text.size());
    }
    text += Caption[i];
  }
  if (Length) {
    std::size_t end = Underlined < 0 ? 0 : std::size_t(Underlined);
    if (Underlined >= 0) utf8::Next(text, end);  // the whole character, however many bytes
    *Length = Underlined < 0 ? 0 : static_cast<int>(end - std::size_t(Underlined));
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// Leaving the menu here keeps its list, and the entries of an open window, free of a dangling
// pointer.
TMenuItem::~TMenuItem() {
  if (menu_) menu_->Remove(this);
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  if (auto* menu = dynamic_cast<TPopupMenu*>(Value)) menu->Add(this);
}

TComponent* TMenuItem::GetParentComponent() const {
  return menu_;
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}

// Items and controls can outlive the menu, so their back pointers are cleared; otherwise an item
// destroyed later would call Remove on a dead menu.
TPopupMenu::~TPopupMenu() {
  CloseUp();
  for (TMenuItem* item : items_) item->menu_ = nullptr;
  for (TControl* c : clients_) c->popupMenu_ = nullptr;
}

void TPopupMenu::Add(TMenuItem* Item) {
  if (!Item || Item->menu_ == this) return;
  if (Item->menu_) Item->menu_->Remove(Item);
  Item->menu_ = this;
  items_.push_back(Item);
}

void TPopupMenu::Remove(TMenuItem* Item) {
  auto it = std::find(items_.begin(), items_.end(), Item);
  if (it == items_.end()) return;
  items_.erase(it);
  Item->menu_ = nullptr;
  // This must follow the erase: Layout rebuilds the entries from the item list and drops the
  // selection if it was the removed item.
  if (window_) window_->Layout();
}

void TPopupMenu::AddClient(TControl* Control) {
  if (std::find(clients_.begin(), clients_.end(), Control) == clients_.end())
    clients_.push_back(Control);
}

void TPopupMenu::RemoveClient(TControl* Control) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), Control), clients_.end());
  // The control may be on its way out, so PopupComponent must not keep pointing to it.
  if (popupComponent_ == Control) popupComponent_ = nullptr;
}

bool TPopupMenu::Showing() const {
  return window_ && window_->Showing();
}

void TPopupMenu::Popup(int X, int Y) {
  CloseUp();
  // The handler runs before the window is built, so items it adds, hides or renames are measured
  // in their new state.
  if (OnPopup) OnPopup(this);
  auto window = std::make_unique<TMenuWindow>(*this);
  window->Layout();
  const int w = window->Width(), h = window->Height();
  const int sw = Screen->Width(), sh = Screen->Height();
  // A menu that does not fit opens to the other side of the point: on an 800-pixel screen, a
  // 120-pixel menu at X 750 starts at 630. The lower bound of 0 keeps the left edge visible.
  if (X + w > sw) X = std::max(0, X - w);
  if (Y + h > sh) Y = std::max(0, Y - h);
  window->SetBounds(X, Y, w, h);
  window->openedAt_ = Mouse->CursorPos();
  window_ = std::move(window);
  Application->MenuOpened(window_.get());
  window_->ShowWindowState(true, false);
  if (window_->NativeWindow()) window_->NativeWindow()->SetCapture(true);
}

void TPopupMenu::CloseUp() {
  if (!window_) return;
  // Emptying window_ first makes a nested CloseUp return at once. The local pointer keeps the
  // window alive through the calls below and frees it on return, even when the close came from one
  // of the window's own methods.
  std::unique_ptr<TMenuWindow> window = std::move(window_);
  Application->MenuClosed(window.get());
  if (window->NativeWindow()) window->NativeWindow()->SetCapture(false);
  window->ShowWindowState(false, false);
}

// Closing comes first so that OnClick runs with the window gone and the pointer released, and may
// even open this menu again.
void TPopupMenu::Closed(TMenuItem* Item) {
  CloseUp();
  // The item may have left the menu meanwhile; it runs only while it is still one of ours.
  if (Item && std::find(items_.begin(), items_.end(), Item) != items_.end()) Item->Click();
}

// ---------------------------------------------------------------------------------------------
// TMenuWindow

TMenuWindow::TMenuWindow(TPopupMenu& Menu) : TCustomControl(nullptr), menu_(Menu) {
  SetVisible(false);
  SetColor(clMenu);
  Font()->SetColor(clMenuText);
}

TMenuWindow::~TMenuWindow() = default;

void TMenuWindow::CloseRequested() {
  menu_.Closed(nullptr);  // frees this window
}

void TMenuWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP;
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WindowClassStyle |= CS_SAVEBITS;
}

// Works in two passes, since the common width is known only after every visible caption is
// measured. With a text height of 13, a first item takes y 2..27, a separator after it 27..35, and
// the window is 37 high. A 60-pixel caption needs a width of 4 + 18 + 18 + 60 = 100.
void TMenuWindow::Layout() {
  TCanvas& canvas = *Canvas();
  canvas.Font()->Assign(Font());
  const int textHeight = canvas.TextHeight("Ag");
  int width = kMinWidth, y = kFrame;
  entries_.clear();
  for (int i = 0; i < menu_.Count(); ++i) {
    TMenuItem* item = menu_.Items(i);
    if (!item->Visible()) continue;
    const int h = item->IsLine() ? kSeparatorHeight : textHeight + 2 * kItemPadding;
    if (!item->IsLine()) {
      int underlined = -1;
      width = std::max(width, kFrame * 2 + kCheckColumn + kRightMargin +
                                  canvas.TextWidth(StripAccelerator(item->Caption(), underlined)));
    }
    entries_.push_back({item, {0, y, 0, y + h}});
    y += h;
  }
  for (TEntry& e : entries_) {
    e.Rect.Left = kFrame;
    e.Rect.Right = width - kFrame;
  }
  // A laid-out entry has a right edge of at least 78, so 0 means that the selected item has been
  // removed or hidden.
  if (selected_ && !ItemRect(selected_).Right) selected_ = nullptr;
  SetBounds(Left(), Top(), width, y + kFrame);
  Invalidate();
}

TRect TMenuWindow::ItemRect(TMenuItem* Item) {
  for (const TEntry& e : entries_)
    if (e.Item == Item) return e.Rect;
  return {};
}

// A disabled item is returned like an enabled one; callers check Enabled themselves.
TMenuItem* TMenuWindow::ItemAt(TPoint P) {
  for (const TEntry& e : entries_)
    if (e.Rect.Contains(P)) return e.Item->IsLine() ? nullptr : e.Item;
  return nullptr;
}

void TMenuWindow::Select(TMenuItem* Item) {
  // Without this test each mouse move within one row would repaint it.
  if (Item == selected_) return;
  if (selected_) InvalidateRect(ItemRect(selected_));
  selected_ = Item;
  if (selected_) InvalidateRect(ItemRect(selected_));
}

void TMenuWindow::Paint() {
  TCanvas& canvas = *Canvas();
  const TRect client = ClientRect();
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(clMenu);
  canvas.FillRect(client);
  // Raised frame: light outside top-left, shadow and dark frame bottom-right.
  auto line = [&](TColor c, int x1, int y1, int x2, int y2) {
    canvas.Pen()->SetColor(c);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  };
  // r and b are the last column and row. The dark lines come after the light ones and so take the
  // shared corners. The two rings fill the kFrame pixels that Layout leaves free.
  const int r = client.Right - 1, b = client.Bottom - 1;
  line(clBtnFace, 0, b, 0, 0);
  line(clBtnFace, 0, 0, r, 0);
  line(clBtnHighlight, 1, b - 1, 1, 1);
  line(clBtnHighlight, 1, 1, r - 1, 1);
  line(clWindowFrame, r, 0, r, b + 1);
  line(clWindowFrame, 0, b, r, b);
  line(clBtnShadow, r - 1, 1, r - 1, b);
  line(clBtnShadow, 1, b - 1, r - 1, b - 1);

  canvas.Font()->Assign(Font());
  const int textHeight = canvas.TextHeight("Ag");
  for (const TEntry& e : entries_) {
    TMenuItem* item = e.Item;
    if (item->IsLine()) {
      const int y = e.Rect.Top + kSeparatorHeight / 2 - 1;
      line(clBtnShadow, e.Rect.Left + 1, y, e.Rect.Right - 1, y);
      line(clBtnHighlight, e.Rect.Left + 1, y + 1, e.Rect.Right - 1, y + 1);
      continue;
    }
    // An item can be disabled while it is selected; it is then drawn grey without the highlight.
    const bool selected = item == selected_ && item->Enabled();
    if (selected) {
      canvas.Brush()->SetColor(clHighlight);
      canvas.FillRect(e.Rect);
    }
    const TColor text = !item->Enabled() ? clGrayText : selected ? clHighlightText : clMenuText;
    int underlined = -1, length = 0;
    const std::string caption = StripAccelerator(item->Caption(), underlined, &length);
    const int x = e.Rect.Left + kCheckColumn, y = e.Rect.Top + kItemPadding;
    canvas.Brush()->SetStyle(bsClear);
    canvas.Font()->SetColor(text);
    canvas.TextOut(x, y, caption);
    canvas.Brush()->SetStyle(bsSolid);
    if (underlined >= 0) {
      // The offset is the width of the text before the accelerator, and the length in bytes keeps
      // a multi-byte character whole.
      const int ux = x + canvas.TextWidth(caption.substr(0, std::size_t(underlined)));
      const int uw = canvas.TextWidth(caption.substr(std::size_t(underlined), std::size_t(length)));
      line(text, ux, y + textHeight - 1, ux + uw, y + textHeight - 1);
    }
    if (item->Checked()) {
      // A check mark: two strokes, three pixels thick, in the text colour.
      const int cx = e.Rect.Left + 5, cy = e.Rect.Top + e.Rect.Height() / 2;
      // In a row at y 2..27 the first stroke runs from (7, 13) to (10, 16) and on up to (16, 10),
      // left of the text at x 20; the other two lie one and two pixels lower.
      for (int d = 0; d < 3; ++d) {
        line(text, cx, cy - 1 + d, cx + 3, cy + 2 + d);
        line(text, cx + 3, cy + 2 + d, cx + 9, cy - 4 + d);
      }
    }
  }
}

void TMenuWindow::MenuMouseMove(int X, int Y) {
  const TPoint screen = ClientToScreen({X, Y});
  // openedAt_ is in screen pixels, hence the conversion. A move event that reports the unchanged
  // position does not count as movement.
  if (screen.X != openedAt_.X || screen.Y != openedAt_.Y) moved_ = true;
  TMenuItem* item = ItemAt({X, Y});
  Select(item && item->Enabled() ? item : nullptr);
}

void TMenuWindow::MenuMouseDown(int X, int Y) {
  if (!ClientRect().Contains({X, Y})) {
    // This destroys the window, so nothing but the return may follow.
    menu_.Closed(nullptr);
    return;
  }
  moved_ = true;  // a press in the menu: its release picks
  MenuMouseMove(X, Y);
}

// A quick click thus leaves the menu open, while press, drag and release picks in one gesture. A
// release over no enabled item changes nothing.
void TMenuWindow::MenuMouseUp(int X, int Y) {
  // The release of the press that opened the menu picks nothing until the pointer moved.
  if (!moved_) return;
  TMenuItem* item = ItemAt({X, Y});
  if (item && item->Enabled()) Run(item);
}

void TMenuWindow::MenuKeyDown(Word Key) {
  std::vector<TMenuItem*> items;
  for (const TEntry& e : entries_)
    if (!e.Item->IsLine() && e.Item->Enabled()) items.push_back(e.Item);
  // With no selection this is the end iterator, so Down starts at the first item and Up at the
  // last; both wrap around and skip separators and disabled items.
  auto at = std::find(items.begin(), items.end(), selected_);
  switch (Key) {
    case VK_ESCAPE:
      menu_.Closed(nullptr);
      return;
    case VK_DOWN:
      if (!items.empty())
        Select(at == items.end() || at + 1 == items.end() ? items.front() : *(at + 1));
      return;
    case VK_UP:
      if (!items.empty())
        Select(at == items.end() || at == items.begin() ? items.back() : *(at - 1));
      return;
    case VK_RETURN:
    case VK_SPACE:
      if (selected_) Run(selected_);
      return;
    default:
      break;
  }
  // An accelerator letter runs its item.
  for (TMenuItem* item : items) {
    int underlined = -1;
    const std::string caption = StripAccelerator(item->Caption(), underlined);
    // Virtual-key codes of letters and digits equal their upper-case ASCII codes, so "&save"
    // answers to the S key. When two items share a letter, the upper one runs.
    if (underlined >= 0 &&
        std::toupper(static_cast<unsigned char>(caption[std::size_t(underlined)])) == Key) {
      Run(item);
      return;
    }
  }
}

void TMenuWindow::Run(TMenuItem* Item) {
  menu_.Closed(Item);  // frees this window
}

}  // namespace lyth
