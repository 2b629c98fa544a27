#include "lyth/platform/x11/X11Settings.h"

#include <cstdlib>
#include <string>

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace lyth::x11 {

namespace {

// The property's layout: byte order, 3 unused, serial, count, then the settings, each a type
// byte (0 integer, 1 string, 2 colour), an unused byte, the name's length (16 bits), the name
// padded to 4 bytes, the serial of its last change, then the value (integer: 32 bits; string:
// length and bytes padded to 4; colour: four 16-bit values).
class TReader {
 public:
  explicit TReader(const std::vector<std::uint8_t>& Data) : data_(Data) {}
  bool Ok() const { return ok_; }
  void SetMsbFirst(bool Value) { msb_ = Value; }
  std::uint32_t U8() { return Take(1) ? data_[at_ - 1] : 0; }
  std::uint32_t U16() {
    if (!Take(2)) return 0;
    const std::uint8_t* p = &data_[at_ - 2];
    return msb_ ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
  }
  std::uint32_t U32() {
    if (!Take(4)) return 0;
    const std::uint8_t* p = &data_[at_ - 4];
    return msb_ ? (std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
                : (std::uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
  }
  std::string_view Bytes(std::size_t n) {
    if (!Take(n)) return {};
    return {reinterpret_cast<const char*>(&data_[at_ - n]), n};
  }
  void Skip(std::size_t n) { Take(n); }

 private:
  bool Take(std::size_t n) {
    if (!ok_ || data_.size() - at_ < n) {
      ok_ = false;
      return false;
    }
    at_ += n;
    return true;
  }
  const std::vector<std::uint8_t>& data_;
  std::size_t at_ = 0;
  bool ok_ = true;
  bool msb_ = false;
};

std::size_t Pad4(std::size_t n) {
  return (n + 3) & ~std::size_t(3);
}

}  // namespace

bool FindXSetting(const std::vector<std::uint8_t>& Data, std::string_view Name, int& Value) {
  TReader r(Data);
  r.SetMsbFirst(r.U8() == 1);  // MSBFirst is 1
  r.Skip(3);
  r.U32();  // serial
  const std::uint32_t count = r.U32();
  for (std::uint32_t i = 0; i < count && r.Ok(); ++i) {
    const std::uint32_t type = r.U8();
    r.Skip(1);
    const std::uint32_t length = r.U16();
    const std::string_view name = r.Bytes(length);
    r.Skip(Pad4(length) - length);
    r.U32();  // last change
    if (type == 0) {
      const std::uint32_t v = r.U32();
      if (r.Ok() && name == Name) {
        Value = int(std::int32_t(v));
        return true;
      }
    } else if (type == 1) {
      const std::uint32_t n = r.U32();
      r.Skip(Pad4(n));
    } else if (type == 2) {
      r.Skip(8);
    } else {
      return false;
    }
  }
  return false;
}

int ReadPixelsPerInch(Display* display) {
  int pixelsPerInch = TDesktopSettings{}.PixelsPerInch;
  // The resolution, as toolkits read it: the Xft.dpi resource.
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase db = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue value{};
      if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        const double dpi = std::atof(value.addr);
        if (dpi >= 24 && dpi <= 960) pixelsPerInch = int(dpi + 0.5);
      }
      XrmDestroyDatabase(db);
    }
  }
  return pixelsPerInch;
}

void ReadDoubleClickSettings(Display* display, int screen, TDesktopSettings& settings) {
  // The double click, from the XSETTINGS manager when one runs.
  const std::string selection = "_XSETTINGS_S" + std::to_string(screen);
  const Atom owner_atom = XInternAtom(display, selection.c_str(), False);
  const Window owner = XGetSelectionOwner(display, owner_atom);
  if (owner == 0) return;
  const Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, owner, property, 0, 1 << 16, False, AnyPropertyType, &type,
                         &format, &items, &after, &data) != Success)
    return;
  if (data && format == 8) {
    const std::vector<std::uint8_t> bytes(data, data + items);
    int v = 0;
    if (FindXSetting(bytes, "Net/DoubleClickTime", v) && v > 0 && v <= 5000)
      settings.DoubleClickTime = v;
    if (FindXSetting(bytes, "Net/DoubleClickDistance", v) && v >= 0 && v <= 100)
      settings.DoubleClickDistance = v;
  }
  if (data) XFree(data);
}

}  // namespace lyth::x11
