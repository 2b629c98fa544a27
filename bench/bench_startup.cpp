// Start-up as a user sees it: each program is started (fork + exec) on the X display, and the
// time runs until the screen's pixels last changed before they stayed still, which is the
// program's first complete frame. The X server reports every change to the screen (DAMAGE on the
// root window, which sees the drawing of every window on it), so the probe never reads pixels and
// never competes with the program for the server. The programs run interleaved, in a new random
// order each round; the medians are printed, with each program's peak resident set (the child's
// getrusage once it has been ended) and the size of the window it showed.
//
//   bench_startup [--runs N] [--quiet MS] NAME=PROGRAM[,ARG...] ...
//
// A run counts only when the program showed a window and its pixels were then still for the
// quiet time (400 ms unless told); the program is then ended with SIGTERM. Needs DISPLAY (an
// Xvfb server, without a window manager).
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

struct TProgram {
  std::string Name;
  std::vector<std::string> Argv;
  std::vector<double> FirstFrameMs;
  std::vector<double> PeakRssMb;
  int Width = 0, Height = 0;
  int Failed = 0;
};

struct TRun {
  bool Ok = false;
  double FirstFrameMs = 0;
  double PeakRssMb = 0;
  int Width = 0, Height = 0;
};

double Ms(TClock::duration D) {
  return std::chrono::duration<double, std::milli>(D).count();
}

double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const std::size_t n = V.size();
  return n % 2 ? V[n / 2] : (V[n / 2 - 1] + V[n / 2]) / 2;
}

class TProbe {
 public:
  explicit TProbe(Display* Dpy) : dpy_(Dpy), root_(DefaultRootWindow(Dpy)) {
    int error = 0;
    if (!XDamageQueryExtension(dpy_, &damageEvent_, &error)) {
      std::fprintf(stderr, "bench_startup: the X server has no DAMAGE extension\n");
      std::exit(2);
    }
    damage_ = XDamageCreate(dpy_, root_, XDamageReportNonEmpty);
    XSync(dpy_, False);
  }

  // Reads what the server sent within Ms milliseconds (0: only what is there); true when the
  // screen changed.
  bool Wait(int TimeoutMs) {
    bool changed = false;
    if (XPending(dpy_) == 0) {
      pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
      poll(&fd, 1, TimeoutMs);
    }
    while (XPending(dpy_) > 0) {
      XEvent event;
      XNextEvent(dpy_, &event);
      if (event.type == damageEvent_ + XDamageNotify) changed = true;
    }
    if (changed) XDamageSubtract(dpy_, damage_, None, None);
    XFlush(dpy_);
    return changed;
  }

  // The largest mapped top-level window, or {0, 0}.
  void LargestWindow(int& W, int& H) {
    W = H = 0;
    Window rootReturn, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy_, root_, &rootReturn, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable &&
          a.width * a.height > W * H) {
        W = a.width;
        H = a.height;
      }
    }
    if (children) XFree(children);
  }

  // Lets the screen settle (a program ended before it redraws the background).
  void Settle(int QuietMs) {
    const auto limit = TClock::now() + std::chrono::seconds(5);
    while (TClock::now() < limit && Wait(QuietMs)) {
    }
  }

  TRun Run(const std::vector<std::string>& Argv, int QuietMs) {
    TRun run;
    std::vector<char*> argv;
    for (const std::string& a : Argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Settle(50);
    const auto start = TClock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      close(ConnectionNumber(dpy_));
      execvp(argv[0], argv.data());
      _exit(127);
    }
    if (pid < 0) return run;
    auto lastChange = start;
    bool changed = false, exited = false;
    const auto limit = start + std::chrono::seconds(20);
    for (;;) {
      if (Wait(5)) {
        lastChange = TClock::now();
        changed = true;
      } else if (changed && TClock::now() - lastChange >= std::chrono::milliseconds(QuietMs)) {
        break;
      }
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        exited = true;
        break;
      }
      if (TClock::now() > limit) break;
    }
    LargestWindow(run.Width, run.Height);
    int status = 0;
    rusage usage{};
    if (!exited) {
      kill(pid, SIGTERM);
      wait4(pid, &status, 0, &usage);
      run.Ok = changed && run.Width > 0;
    }
    run.FirstFrameMs = Ms(lastChange - start);
    run.PeakRssMb = usage.ru_maxrss / 1024.0;
    return run;
  }

 private:
  Display* dpy_;
  Window root_;
  Damage damage_ = 0;
  int damageEvent_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 20, quietMs = 400;
  std::vector<TProgram> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (arg == "--quiet" && i + 1 < argc) {
      quietMs = std::atoi(argv[++i]);
    } else if (const auto eq = arg.find('='); eq != std::string::npos && eq > 0) {
      TProgram p;
      p.Name = arg.substr(0, eq);
      std::string rest = arg.substr(eq + 1);
      for (std::size_t from = 0;;) {
        const auto comma = rest.find(',', from);
        p.Argv.push_back(rest.substr(from, comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      programs.push_back(p);
    } else {
      std::fprintf(stderr,
                   "usage: bench_startup [--runs N] [--quiet MS] NAME=PROGRAM[,ARG...] ...\n");
      return 2;
    }
  }
  if (programs.empty() || runs < 1) {
    std::fprintf(stderr,
                 "usage: bench_startup [--runs N] [--quiet MS] NAME=PROGRAM[,ARG...] ...\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "bench_startup: cannot open the display (DISPLAY=%s)\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 2;
  }
  // A desktop session has a private runtime folder; without one Qt warns on every start.
  char runtimeDir[] = "/tmp/lyth-bench-runtime.XXXXXX";
  const bool ownRuntimeDir = !std::getenv("XDG_RUNTIME_DIR") && mkdtemp(runtimeDir);
  if (ownRuntimeDir) setenv("XDG_RUNTIME_DIR", runtimeDir, 1);
  TProbe probe(dpy);
  std::mt19937 random(std::random_device{}());
  std::vector<std::size_t> order(programs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // One unmeasured round first: the file system's caches filled for every program alike.
  for (TProgram& p : programs) probe.Run(p.Argv, quietMs);
  for (int round = 0; round < runs; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i : order) {
      TProgram& p = programs[i];
      const TRun run = probe.Run(p.Argv, quietMs);
      if (!run.Ok) {
        ++p.Failed;
        continue;
      }
      p.FirstFrameMs.push_back(run.FirstFrameMs);
      p.PeakRssMb.push_back(run.PeakRssMb);
      p.Width = run.Width;
      p.Height = run.Height;
    }
  }
  std::printf(
      "Start-up: fork + exec to the first complete frame on the X server, %d interleaved "
      "rounds (quiet %d ms)\n",
      runs, quietMs);
  std::printf("%-10s %10s %10s %10s %10s %9s %6s\n", "program", "median ms", "min ms", "max ms",
              "RSS MB", "window", "failed");
  for (const TProgram& p : programs) {
    const auto [lo, hi] = std::minmax_element(p.FirstFrameMs.begin(), p.FirstFrameMs.end());
    std::printf("%-10s %10.1f %10.1f %10.1f %10.1f %4dx%-4d %6d\n", p.Name.c_str(),
                Median(p.FirstFrameMs), p.FirstFrameMs.empty() ? 0 : *lo,
                p.FirstFrameMs.empty() ? 0 : *hi, Median(p.PeakRssMb), p.Width, p.Height, p.Failed);
  }
  if (programs.size() > 1 && !programs[0].FirstFrameMs.empty()) {
    const double first = Median(programs[0].FirstFrameMs);
    for (std::size_t i = 1; i < programs.size(); ++i)
      if (!programs[i].FirstFrameMs.empty())
        std::printf("%s / %s: %.2f x\n", programs[0].Name.c_str(), programs[i].Name.c_str(),
                    first / Median(programs[i].FirstFrameMs));
  }
  XCloseDisplay(dpy);
  if (ownRuntimeDir) rmdir(runtimeDir);
  return 0;
}
