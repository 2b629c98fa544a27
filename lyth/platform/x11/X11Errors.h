// Xlib's error handlers and the state they keep for the whole process: protocol errors are
// counted inside a trap and printed outside one; a broken connection ends the program.
#pragma once

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include <X11/Xlib.h>

namespace lyth::x11 {

int OnXError(Display* display, XErrorEvent* error);
// Xlib does not let a program continue after an I/O error: the handler must not return. The
// program ends with a message and exit status 1; destructors that run at exit see
// ConnectionLost and leave the dead connection alone.
int OnXIOError(Display*);

// True when the connection to the server broke: nothing may talk to the server any more.
bool ConnectionLost();

// Counts the protocol errors of the requests made while it lives (it syncs before and after).
class TErrorTrap {
 public:
  explicit TErrorTrap(Display* display);
  ~TErrorTrap();
  bool Failed();

 private:
  Display* display_;
  int start_ = 0;
};

}  // namespace lyth::x11
