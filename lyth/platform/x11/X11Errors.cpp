#include "lyth/platform/x11/X11Errors.h"

#include <cstdio>
#include <cstdlib>

namespace lyth::x11 {
namespace {

// Xlib reports errors through process-wide handlers, so their state is process-wide too.
// Protocol errors inside a trap (shared memory attach, screen reads, checks of windows that may
// be gone) are counted; any other one is printed and otherwise ignored.
int gTrapDepth = 0;
int gTrappedErrors = 0;
// Set when the connection to the server broke: nothing may talk to the server any more.
bool gConnectionLost = false;

}  // namespace

int OnXError(Display* display, XErrorEvent* error) {
  if (gTrapDepth > 0) {
    ++gTrappedErrors;
    return 0;
  }
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text,
               int(error->request_code), int(error->minor_code), error->resourceid);
  return 0;
}

// Xlib does not let a program continue after an I/O error: the handler must not return. The
// program ends with a message and exit status 1; destructors that run at exit see
// gConnectionLost and leave the dead connection alone.
int OnXIOError(Display*) {
  gConnectionLost = true;
  std::fputs("lost connection to the X server\n", stderr);
  std::fflush(stderr);
  std::exit(1);
}

bool ConnectionLost() {
  return gConnectionLost;
}

TErrorTrap::TErrorTrap(Display* display) : display_(display) {
  XSync(display_, False);
  ++gTrapDepth;
  start_ = gTrappedErrors;
}

TErrorTrap::~TErrorTrap() {
  --gTrapDepth;
}

bool TErrorTrap::Failed() {
  XSync(display_, False);
  return gTrappedErrors != start_;
}

}  // namespace lyth::x11
