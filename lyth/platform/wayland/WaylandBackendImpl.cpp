/*
 * Runs the client side of a Wayland connection: it binds the compositor's globals, routes pointer
 * and keyboard events to the window whose surface has the focus, and supplies cursor images, key
 * repeat and a screen picture made of the program's own windows. libwayland calls the static
 * listeners, which hand each event to a backend method, during the constructor's roundtrips and
 * DispatchEvents. Input handlers set a shared delivered flag, which makes DispatchEvents return to
 * its caller instead of waiting. WindowGoing and Remove clear the focus pointers and the
 * remembered press, so that no event goes to a window that has left.
 */
#include "lyth/platform/wayland/WaylandBackendImpl.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/wayland/WaylandInput.h"
#include "lyth/platform/wayland/WaylandWindow.h"

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xdg-shell-client-protocol.h>
#include <xkbcommon/xkbcommon.h>

namespace lyth::wayland {
namespace {

// The data pointer is the backend passed when the listener was added, so the backend must outlive
// the proxies; its destructor destroys them.
TWaylandBackendImpl& Self(void* data) {
  return *static_cast<TWaylandBackendImpl*>(data);
}

// --- listeners: trampolines into the backend ---

void OnGlobal(void* d, wl_registry* r, std::uint32_t name, const char* iface, std::uint32_t v) {
  Self(d).Global(r, name, iface, v);
}
void OnGlobalRemove(void* d, wl_registry*, std::uint32_t name) {
  Self(d).GlobalRemove(name);
}
const wl_registry_listener kRegistryListener = {&OnGlobal, &OnGlobalRemove};

void OnPing(void*, xdg_wm_base* wm, std::uint32_t serial) {
  // The pong must carry the ping's serial; a compositor may take a client that does not answer for
  // hung.
  xdg_wm_base_pong(wm, serial);
}
const xdg_wm_base_listener kWmListener = {&OnPing};

void OnSeatCapabilities(void* d, wl_seat*, std::uint32_t caps) {
  Self(d).SeatCapabilities(caps);
}
// Events of no interest still need a handler: libwayland aborts when an event arrives for a null
// entry in the listener table.
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {&OnSeatCapabilities, &OnSeatName};

void OnOutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      std::int32_t, const char*, const char*, std::int32_t) {}
void OnOutputMode(void* d, wl_output* o, std::uint32_t flags, std::int32_t w, std::int32_t h,
                  std::int32_t) {
  // An output may also announce modes it is not using; those must not overwrite its size.
  if (flags & WL_OUTPUT_MODE_CURRENT) Self(d).OutputMode(o, w, h);
}
void OnOutputDone(void*, wl_output*) {}
void OnOutputScale(void* d, wl_output* o, std::int32_t scale) {
  Self(d).OutputScale(o, scale);
}
void OnOutputName(void*, wl_output*, const char*) {}
void OnOutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {&OnOutputGeometry, &OnOutputMode, &OnOutputDone,
                                            &OnOutputScale,    &OnOutputName, &OnOutputDescription};

void OnPointerEnter(void* d, wl_pointer*, std::uint32_t serial, wl_surface* s, wl_fixed_t x,
                    wl_fixed_t y) {
  // wl_fixed_t is 24.8 fixed point: 0x280 becomes 2.5 surface units.
  Self(d).PointerEnter(serial, s, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void OnPointerLeave(void* d, wl_pointer*, std::uint32_t, wl_surface* s) {
  Self(d).PointerLeave(s);
}
void OnPointerMotion(void* d, wl_pointer*, std::uint32_t time, wl_fixed_t x, wl_fixed_t y) {
  Self(d).PointerMotion(time, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void OnPointerButton(void* d, wl_pointer*, std::uint32_t serial, std::uint32_t time,
                     std::uint32_t button, std::uint32_t state) {
  Self(d).PointerButton(serial, time, button, state);
}
void OnPointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void OnPointerFrame(void*, wl_pointer*) {}
void OnPointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void OnPointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void OnPointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void OnPointerAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
const wl_pointer_listener kPointerListener = {
    &OnPointerEnter,        &OnPointerLeave,       &OnPointerMotion,     &OnPointerButton,
    &OnPointerAxis,         &OnPointerFrame,       &OnPointerAxisSource, &OnPointerAxisStop,
    &OnPointerAxisDiscrete, &OnPointerAxisValue120};

void OnKeymap(void* d, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
  Self(d).KeyboardKeymap(format, fd, size);
}
// The array holds the keys already down as the focus arrives; they are not turned into key-downs.
void OnKeyboardEnter(void* d, wl_keyboard*, std::uint32_t, wl_surface* s, wl_array*) {
  Self(d).KeyboardEnter(s);
}
void OnKeyboardLeave(void* d, wl_keyboard*, std::uint32_t, wl_surface* s) {
  Self(d).KeyboardLeave(s);
}
void OnKey(void* d, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t key,
           std::uint32_t state) {
  Self(d).KeyboardKey(serial, key, state);
}
void OnModifiers(void* d, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                 std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
  Self(d).KeyboardModifiers(depressed, latched, locked, group);
}
void OnRepeatInfo(void* d, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
  Self(d).KeyboardRepeatInfo(rate, delay);
}
const wl_keyboard_listener kKeyboardListener = {&OnKeymap, &OnKeyboardEnter, &OnKeyboardLeave,
                                                &OnKey,    &OnModifiers,     &OnRepeatInfo};

}  // namespace

// If this throws, the destructor does not run and the display stays the caller's; after a normal
// return the destructor disconnects it.
TWaylandBackendImpl::TWaylandBackendImpl(wl_display* display) : display_(display) {
  registry_ = wl_display_get_registry(display_);
  // The listener has to be in place before the first roundtrip, which delivers the globals to
  // Global.
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // The globals, then what they announce (the seat's capabilities, the outputs' modes and scales).
  wl_display_roundtrip(display_);
  // Global makes its binds while the first roundtrip dispatches, so their answers are certain to
  // be in only after a second one.
  wl_display_roundtrip(display_);
  if (!compositor_ || !shm_ || !wm_)
    throw EPlatformError(std::string("the Wayland compositor lacks ") +
                         (!compositor_ ? "wl_compositor"
                          : !shm_      ? "wl_shm"
                                       : "xdg_wm_base") +
                         ", which the backend needs");
  // The largest scale serves all windows and cursors: outputs at 1 and 2 give 2. OutputScale
  // changes only the output's entry, not this value.
  for (const TOutput& o : outputs_) scale_ = std::max(scale_, o.Scale);
  xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const char* size = std::getenv("XCURSOR_SIZE");
  // A size that is missing, not a number, zero or negative becomes 24. The theme is loaded in
  // buffer pixels, so 24 at scale 2 asks for images of 48.
  const int cursorSize = size && std::atoi(size) > 0 ? std::atoi(size) : 24;
  cursorTheme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), cursorSize * scale_, shm_);
  cursorSurface_ = wl_compositor_create_surface(compositor_);
}

// Goes from the dependent objects to those they came from: xkb state, keymap, context; pointer and
// keyboard, then the seat; the registry last. The tests for null cover a compositor without a seat
// or input devices, and a cursor theme or keymap that never loaded.
TWaylandBackendImpl::~TWaylandBackendImpl() {
  if (cursorSurface_) wl_surface_destroy(cursorSurface_);
  if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
  if (xkbState_) xkb_state_unref(xkbState_);
  if (keymap_) xkb_keymap_unref(keymap_);
  if (xkb_) xkb_context_unref(xkb_);
  if (pointer_) wl_pointer_destroy(pointer_);
  if (keyboard_) wl_keyboard_destroy(keyboard_);
  if (seat_) wl_seat_destroy(seat_);
  for (TOutput& o : outputs_) wl_output_destroy(o.Output);
  if (wm_) xdg_wm_base_destroy(wm_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  wl_registry_destroy(registry_);
  // The destroy requests are still in the client's buffer; this tries to send them before the
  // socket closes.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

// Binds each known global at the lower of the version offered and the highest one wanted here,
// since asking for more than is offered is a protocol error: a seat offered at 6 is bound at 5,
// one offered at 3 at 3. It also runs for outputs plugged in later.
void TWaylandBackendImpl::Global(wl_registry* registry, std::uint32_t name, const char* interface,
                                 std::uint32_t version) {
  const std::string_view i = interface;
  if (i == wl_compositor_interface.name) {
    compositor_ = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
  } else if (i == wl_shm_interface.name) {
    shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (i == xdg_wm_base_interface.name) {
    wm_ = static_cast<xdg_wm_base*>(
        wl_registry_bind(registry, name, &xdg_wm_base_interface, std::min(version, 3u)));
    xdg_wm_base_add_listener(wm_, &kWmListener, this);
  } else if (i == wl_seat_interface.name && !seat_) {
    seat_ = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
    wl_seat_add_listener(seat_, &kSeatListener, this);
  } else if (i == wl_output_interface.name) {
    TOutput o;
    // Kept because the removal event identifies a global by this number alone.
    o.Name = name;
    o.Output = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
    // The listener gets the backend and not the entry, so entries can move within outputs_; the
    // handlers find theirs by proxy.
    wl_output_add_listener(o.Output, &kOutputListener, this);
    outputs_.push_back(o);
  }
}

// Only outputs are looked up; the removal of another kind of global matches nothing and changes
// nothing.
void TWaylandBackendImpl::GlobalRemove(std::uint32_t name) {
  for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
    if (it->Name != name) continue;
    wl_output_destroy(it->Output);
    // Erasing invalidates the iterator, so the loop must end here.
    outputs_.erase(it);
    return;
  }
}

// A scale below 1 is raised to 1, as the scale is later multiplied and divided by.
void TWaylandBackendImpl::OutputScale(wl_output* output, int scale) {
  for (TOutput& o : outputs_)
    if (o.Output == output) o.Scale = std::max(1, scale);
}

void TWaylandBackendImpl::OutputMode(wl_output* output, int width, int height) {
  for (TOutput& o : outputs_)
    if (o.Output == output) {
      o.Width = width;
      o.Height = height;
    }
}

// Picks the output with the largest area, the earlier one on a tie: 1920 by 1080 (2073600) beats
// 1280 by 1024 (1310720). The products are 64-bit so that they cannot overflow. Until a mode is
// known the answer is 1024 by 768.
TSize TWaylandBackendImpl::OutputSize() const {
  TSize size{0, 0};
  for (const TOutput& o : outputs_)
    if (std::int64_t(o.Width) * o.Height > std::int64_t(size.cx) * size.cy)
      size = {o.Width, o.Height};
  return size.cx > 0 && size.cy > 0 ? size : TSize{1024, 768};
}

// The event carries the full set of devices each time, so proxies are both made and dropped here.
// A destroyed proxy delivers no leave event, which is why the focus window is cleared with it.
void TWaylandBackendImpl::SeatCapabilities(std::uint32_t caps) {
  const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
  const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
  if (pointer && !pointer_) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &kPointerListener, this);
  } else if (!pointer && pointer_) {
    wl_pointer_destroy(pointer_);
    pointer_ = nullptr;
    pointerWindow_ = nullptr;
  }
  if (keyboard && !keyboard_) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
  } else if (!keyboard && keyboard_) {
    wl_keyboard_destroy(keyboard_);
    keyboard_ = nullptr;
    keyboardWindow_ = nullptr;
  }
}

std::unique_ptr<TNativeWindow> TWaylandBackendImpl::CreateNativeWindow(
    TNativeWindowClient& Client, const TNativeWindowParams& Params) {
  return std::make_unique<TWaylandWindow>(*this, Client, Params);
}

// New windows go to the end of order_, which Read paints last and PopupParent searches first.
void TWaylandBackendImpl::Add(TWaylandWindow* w, wl_surface* surface) {
  windows_[surface] = w;
  order_.push_back(w);
}

void TWaylandBackendImpl::WindowGoing(TWaylandWindow* w) {
  // Walks a copy, so that a ParentGoing that changes order_ cannot invalidate the loop.
  for (TWaylandWindow* other : std::vector<TWaylandWindow*>(order_))
    if (other != w) other->ParentGoing(w);
  Forget(w);
  // The window stays last-shown no longer.
  auto it = std::find(order_.begin(), order_.end(), w);
  // At the front, w is painted first and considered last as a parent. It stays registered until
  // Remove.
  if (it != order_.end()) {
    order_.erase(it);
    order_.insert(order_.begin(), w);
  }
}

// Once the surface is out of the map, WindowOf gives null for it and late events find no window.
void TWaylandBackendImpl::Remove(TWaylandWindow* w, wl_surface* surface) {
  windows_.erase(surface);
  order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
  Forget(w);
}

void TWaylandBackendImpl::Forget(TWaylandWindow* w) {
  if (pointerWindow_ == w) pointerWindow_ = nullptr;
  if (keyboardWindow_ == w) keyboardWindow_ = nullptr;
  // Without this, a new window at the same address could inherit the old one's press as half of a
  // double click.
  if (lastPress_.Window == w) lastPress_ = {};
}

std::vector<TWaylandWindow*> TWaylandBackendImpl::Shown() const {
  std::vector<TWaylandWindow*> shown;
  for (TWaylandWindow* w : order_)
    if (w->Mapped()) shown.push_back(w);
  return shown;
}

// A grabbing pop-up goes first to the latest shown window that holds a grab, because xdg-shell
// wants grabs nested on the topmost one. Otherwise the pointer's window, the keyboard's window and
// the latest shown window that is no pop-up are tried in turn. Null means that no mapped window
// can be the parent.
TWaylandWindow* TWaylandBackendImpl::PopupParent(TWaylandWindow* popup, bool Grabbing) const {
  const std::vector<TWaylandWindow*> shown = Shown();
  auto usable = [&](TWaylandWindow* w) { return w && w != popup && w->Mapped(); };
  if (Grabbing) {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
      if (usable(*it) && (*it)->Grabbing()) return *it;
  }
  if (usable(pointerWindow_)) return pointerWindow_;
  if (usable(keyboardWindow_)) return keyboardWindow_;
  for (auto it = shown.rbegin(); it != shown.rend(); ++it)
    if (usable(*it) && !(*it)->Popup()) return *it;
  return nullptr;
}

// An unregistered surface gives null, which the event handlers take as no window.
TWaylandWindow* TWaylandBackendImpl::WindowOf(wl_surface* surface) const {
  auto it = windows_.find(surface);
  return it == windows_.end() ? nullptr : it->second;
}

// Gives the serial of the last press only if it was on w and that button is still down, as an
// interactive move needs the serial of a live grab. On false, serial is left unchanged.
bool TWaylandBackendImpl::HeldPress(TWaylandWindow* w, std::uint32_t& serial) const {
  if (!w || lastPress_.Window != w || (buttons_ & (1u << lastPress_.Button)) == 0) return false;
  serial = lastPress_.Serial;
  return true;
}

// PointerButton updates buttons_ before it asks for this, so a press includes its own button and a
// release does not.
TShiftState TWaylandBackendImpl::Shift() const {
  TShiftState s;
  if (shift_) s.Include(ssShift);
  if (ctrl_) s.Include(ssCtrl);
  if (alt_) s.Include(ssAlt);
  if (buttons_ & (1u << mbLeft)) s.Include(ssLeft);
  if (buttons_ & (1u << mbRight)) s.Include(ssRight);
  if (buttons_ & (1u << mbMiddle)) s.Include(ssMiddle);
  return s;
}

// Pointer events are relative to the window, so its kept place is added: 10, 5 in a window at 100,
// 200 gives 110, 205. With the pointer over no window, the place saved on leaving is used.
TPoint TWaylandBackendImpl::CursorPos() {
  if (!pointerWindow_) return lastCursor_;
  const TRect b = pointerWindow_->Bounds();
  return {b.Left + pointerX_, b.Top + pointerY_};
}

void TWaylandBackendImpl::ApplyCursor() {
  if (!pointer_ || !pointerWindow_) return;
  const char* name = CursorName(pointerWindow_->Cursor());
  if (!name) {
    // A null surface hides the pointer.
    wl_pointer_set_cursor(pointer_, enterSerial_, nullptr, 0, 0);
    return;
  }
  wl_cursor* cursor = cursorTheme_ ? wl_cursor_theme_get_cursor(cursorTheme_, name) : nullptr;
  if (!cursor && cursorTheme_) cursor = wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr");
  // With no usable image, the cursor shown before stays.
  if (!cursor || cursor->image_count == 0) return;
  wl_cursor_image* image = cursor->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) return;
  wl_surface_set_buffer_scale(cursorSurface_, scale_);
  // The hotspot is in surface units, the image in buffer pixels: 10 at scale 2 becomes 5.
  wl_pointer_set_cursor(pointer_, enterSerial_, cursorSurface_, int(image->hotspot_x) / scale_,
                        int(image->hotspot_y) / scale_);
  wl_surface_attach(cursorSurface_, buffer, 0, 0);
  wl_surface_damage_buffer(cursorSurface_, 0, 0, int(image->width), int(image->height));
  // Scale, buffer and damage are pending state and take effect together at the commit, so it comes
  // last.
  wl_surface_commit(cursorSurface_);
}

void TWaylandBackendImpl::CursorChanged(TWaylandWindow* w) {
  if (w != pointerWindow_) return;
  ApplyCursor();
  Flush();
}

void TWaylandBackendImpl::PointerEnter(std::uint32_t serial, wl_surface* surface, double x,
                                       double y) {
  // ApplyCursor reads the serial and the window, so both are set first. The compositor wants the
  // serial of the latest enter, and the image is undefined after each enter until the client sets
  // it.
  enterSerial_ = serial;
  pointerWindow_ = WindowOf(surface);
  ApplyCursor();
  // The pointer's arrival is a move to where it entered.
  PointerMotion(0, x, y);
}

void TWaylandBackendImpl::PointerLeave(wl_surface* surface) {
  TWaylandWindow* w = WindowOf(surface);
  if (w && w == pointerWindow_) {
    // Must precede the clearing of pointerWindow_, after which CursorPos would only return the old
    // lastCursor_.
    lastCursor_ = CursorPos();
    pointerWindow_ = nullptr;
    delivered_ = true;
    w->Client().NativeMouseLeave();
  }
}

void TWaylandBackendImpl::PointerMotion(std::uint32_t, double x, double y) {
  if (!pointerWindow_) return;
  // Surface units to pixels, with the fraction cut off: 10.75 at scale 2 gives 21.
  pointerX_ = int(x * scale_);
  pointerY_ = int(y * scale_);
  delivered_ = true;
  pointerWindow_->Client().NativeMouseMove(Shift(), pointerX_, pointerY_);
}

void TWaylandBackendImpl::PointerButton(std::uint32_t serial, std::uint32_t time,
                                        std::uint32_t code, std::uint32_t state) {
  TMouseButton button;
  if (!MouseButton(code, button)) return;
  const unsigned bit = 1u << button;
  TWaylandWindow* w = pointerWindow_;
  if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
    // Recorded even when no window is under the pointer, so that Shift stays right.
    buttons_ |= bit;
    inputSerial_ = serial;
    if (!w) return;
    TShiftState shift = Shift();
    const TPoint at = CursorPos();
    // A press that was itself a double does not count as a first one, so three quick clicks give
    // single, double, single. The unsigned difference survives the wrap of the millisecond clock:
    // from 0xFFFFFFF0 to 0x10 is 32.
    if (lastPress_.Window == w && lastPress_.Button == button && !lastPress_.WasDouble &&
        time - lastPress_.Time <= std::uint32_t(DoubleClickTime()) &&
        std::abs(at.X - lastPress_.X) <= DoubleClickDistance() &&
        std::abs(at.Y - lastPress_.Y) <= DoubleClickDistance())
      shift.Include(ssDouble);
    // Stored before the client is called: its handler may need the press through HeldPress, and if
    // the handler destroys the window, Forget must find the press to clear it.
    lastPress_ = {w, serial, button, time, at.X, at.Y, shift.Contains(ssDouble)};
    delivered_ = true;
    w->Client().NativeMouseDown(button, shift, pointerX_, pointerY_);
  } else {
    buttons_ &= ~bit;
    if (!w) return;
    delivered_ = true;
    w->Client().NativeMouseUp(button, Shift(), pointerX_, pointerY_);
  }
}

// The descriptor belongs to the receiver, so every path closes it. A mapping remains valid after
// the close.
void TWaylandBackendImpl::KeyboardKeymap(std::uint32_t format, int fd, std::uint32_t size) {
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !xkb_) {
    close(fd);
    return;
  }
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return;
  xkb_keymap* keymap = xkb_keymap_new_from_string(
      xkb_, static_cast<const char*>(map), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(map, size);
  // A keymap that does not compile leaves the old one and its state in use.
  if (!keymap) return;
  if (xkbState_) xkb_state_unref(xkbState_);
  if (keymap_) xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  // The new state starts with no modifiers; KeyboardModifiers fills them in.
  xkbState_ = xkb_state_new(keymap_);
}

void TWaylandBackendImpl::KeyboardEnter(wl_surface* surface) {
  keyboardWindow_ = WindowOf(surface);
}

void TWaylandBackendImpl::KeyboardLeave(wl_surface* surface) {
  // The release of a held key may go elsewhere once the focus is gone, so the repeat ends here.
  repeatKey_ = 0;
  if (WindowOf(surface) == keyboardWindow_) keyboardWindow_ = nullptr;
}

// The rate is in keys per second and the delay in milliseconds. A rate of 0 turns repeating off,
// also for the key held now.
void TWaylandBackendImpl::KeyboardRepeatInfo(std::int32_t rate, std::int32_t delay) {
  repeatRate_ = std::max(rate, 0);
  repeatDelay_ = std::max(delay, 0);
  if (repeatRate_ == 0) repeatKey_ = 0;
}

void TWaylandBackendImpl::KeyboardModifiers(std::uint32_t depressed, std::uint32_t latched,
                                            std::uint32_t locked, std::uint32_t group) {
  if (!xkbState_) return;
  // The group goes in as the locked layout; the depressed and latched layouts stay 0.
  xkb_state_update_mask(xkbState_, depressed, latched, locked, 0, 0, group);
  // The query gives -1 for a modifier the keymap does not have, hence the comparison with 0.
  shift_ =
      xkb_state_mod_name_is_active(xkbState_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
  ctrl_ = xkb_state_mod_name_is_active(xkbState_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0;
  alt_ = xkb_state_mod_name_is_active(xkbState_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
}

void TWaylandBackendImpl::KeyboardKey(std::uint32_t serial, std::uint32_t key,
                                      std::uint32_t state) {
  TWaylandWindow* w = keyboardWindow_;
  if (!w || !xkbState_) return;
  const xkb_keycode_t code = key + 8;  // evdev codes to XKB's
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
    // Releasing another key leaves the held one repeating.
    if (code == repeatKey_) repeatKey_ = 0;
    const Word vk = VirtualKey(xkb_state_key_get_one_sym(xkbState_, code));
    if (vk) {
      delivered_ = true;
      w->Client().NativeKeyUp(vk, Shift());
    }
    return;
  }
  inputSerial_ = serial;
  // A newly pressed key that repeats takes the repeat over; one that does not (a modifier)
  // leaves the held key repeating.
  if (repeatRate_ > 0 && xkb_keymap_key_repeats(keymap_, code)) {
    repeatKey_ = code;
    // The first repeat waits for the delay; Repeat spaces the later ones by the rate. Both fields
    // are set before KeyDown, whose handler may dispatch events itself.
    nextRepeat_ = NowMs() + std::uint64_t(repeatDelay_);
  }
  KeyDown(w, code);
}

void TWaylandBackendImpl::KeyDown(TWaylandWindow* w, std::uint32_t code) {
  const Word vk = VirtualKey(xkb_state_key_get_one_sym(xkbState_, code));
  char text[8] = {};
  // The text is taken before the client runs, as its handler may dispatch events that change the
  // xkb state. n counts UTF-8 bytes without the terminator, so 1 means an ASCII character.
  const int n = xkb_state_key_get_utf8(xkbState_, code, text, sizeof text);
  delivered_ = true;
  if (vk) w->Client().NativeKeyDown(vk, Shift());
  // The client may destroy the window: the character goes only to a window that is still ours.
  if (n == 1 && keyboardWindow_ == w && vk != VK_TAB && vk != VK_ESCAPE)
    w->Client().NativeKeyPress(text[0]);
}

// Sends the held key again if its time has come and says whether it did. Without a focus window, a
// keymap or a rate, the repeat is dropped altogether.
bool TWaylandBackendImpl::Repeat() {
  if (!repeatKey_ || !keyboardWindow_ || !xkbState_ || repeatRate_ <= 0) {
    repeatKey_ = 0;
    return false;
  }
  const std::uint64_t now = NowMs();
  if (now < nextRepeat_) return false;
  // A rate of 25 gives 40 ms; above 1000 the quotient is 0 and is raised to 1. With 40 ms, a
  // repeat due at 1000 but sent at 1100 puts the next at 1101, not 1040.
  const std::uint64_t interval = std::max<std::uint64_t>(1000 / std::uint64_t(repeatRate_), 1);
  // One repeat per call; a program that fell behind does not get a burst of them.
  nextRepeat_ = std::max(nextRepeat_ + interval, now + 1);
  // nextRepeat_ has already moved on, so a handler that dispatches events does not send this
  // repeat twice.
  KeyDown(keyboardWindow_, repeatKey_);
  return true;
}

// Shortens a wait so that it ends when the next repeat is due: with 30 ms to go, both 100 and -1
// (no limit) become 30. The cap of 60000 keeps the value within int.
int TWaylandBackendImpl::RepeatTimeout(int TimeoutMs) {
  if (!repeatKey_) return TimeoutMs;
  const std::uint64_t now = NowMs();
  const int due = now >= nextRepeat_ ? 0 : int(std::min<std::uint64_t>(nextRepeat_ - now, 60000));
  return TimeoutMs < 0 ? due : std::min(due, TimeoutMs);
}

void TWaylandBackendImpl::Flush() {
  wl_display_flush(display_);
}

// Nothing here resets the flag, so the message is printed at most once.
bool TWaylandBackendImpl::Broken() {
  if (!broken_ && wl_display_get_error(display_) != 0) {
    broken_ = true;
    std::fputs("lost connection to the Wayland compositor\n", stderr);
  }
  return broken_;
}

// Waits at most once and returns whether something was delivered to the program. False can mean a
// timeout, a lost connection or events that brought no input.
bool TWaylandBackendImpl::DispatchEvents(int TimeoutMs) {
  if (Broken()) return false;
  delivered_ = false;
  // prepare_read fails while events are still queued, so they are dispatched until it succeeds.
  // From then on each path must read or cancel, or other readers of the display would block.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return delivered_;
  }
  // Requests still in the buffer must go out before the wait, or the compositor could not answer
  // them.
  wl_display_flush(display_);
  // The program's handlers run with no read prepared (one may dispatch itself).
  if (delivered_) {
    wl_display_cancel_read(display_);
    return true;
  }
  // A repeat already due is sent without polling.
  if (repeatKey_ && NowMs() >= nextRepeat_) {
    wl_display_cancel_read(display_);
    return Repeat();
  }
  pollfd fds[2] = {};
  pollfd& p = fds[0];
  p.fd = wl_display_get_fd(display_);
  p.events = POLLIN;
  fds[1].fd = wakeFd_;  // a negative descriptor is left out by poll
  fds[1].events = POLLIN;
  // A wake on the second descriptor, a timeout or a failed poll takes the other branch, which must
  // give the prepared read up.
  if (poll(fds, 2, RepeatTimeout(TimeoutMs < 0 ? -1 : TimeoutMs)) > 0 && (p.revents & POLLIN)) {
    wl_display_read_events(display_);
  } else {
    wl_display_cancel_read(display_);
    // Reached only when there is nothing to read, so events sent before the hang-up are still
    // taken in first.
    if (p.revents & (POLLERR | POLLHUP)) broken_ = true;
  }
  wl_display_dispatch_pending(display_);
  // KeyDown sets delivered_, so a repeat sent here also counts in the result.
  if (!delivered_) Repeat();
  Broken();
  return delivered_;
}

// --- the screen ---

TSize TWaylandScreen::Size() {
  return backend_.OutputSize();
}

void TWaylandScreen::Read(const TRect& area, const TPixelView& dst) {
  if (area.IsEmpty() || !dst.Valid()) return;
  for (int y = 0; y < dst.Height; ++y)
    std::memset(dst.Row(y), 0, std::size_t(dst.Width) * std::size_t(dst.PixelBytes));
  // Windows are copied in the order of Shown, so a later one covers an earlier one where they
  // overlap; what none covers stays zero.
  for (TWaylandWindow* w : backend_.Shown()) CopyWindowPixels(w->Client(), w->Bounds(), area, dst);
}

}  // namespace lyth::wayland
