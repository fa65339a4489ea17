// firstpaint: starts a command and watches it from outside, through the X
// server, to time its window's first paint and to read its peak memory.
//
//   firstpaint [--title T] [--timeout S] [--quiet MS] [--snapshot F.ppm] -- command [args...]
//
// The clock starts just before the command is spawned. The tool watches the
// root window for new top-level windows, picks the one whose WM_NAME or
// _NET_WM_NAME is the title, and follows its drawing with XDamage. After each
// batch of damage it reads the window's pixels back. Once nothing has been
// drawn for --quiet ms, the picture the window shows then is its finished
// first paint, and paint_ms is the damage after which it first showed that
// picture. A window may be shown piecemeal (Wine flushes the main window's
// background before its buttons have drawn), so the first damage with any
// content is only reported, as first_ms. Then the tool asks the window to
// close (WM_DELETE_WINDOW, as a window manager's close button does) and
// takes the peak resident set from wait4().
//
// It prints one line of key=value pairs:
//   paint_ms    start to the first showing of the finished picture
//   first_ms    start to the first damage after which the window showed more
//               than a plain background (a few distinct colours)
//   map_ms      start to the window being mapped
//   maxrss_kb   ru_maxrss from wait4: the largest single process among the
//               command and the descendants it reaped; exec keeps the high
//               water mark of the process image it replaces, so this is never
//               below floor_kb
//   hwm_kb      VmHWM of the command's own process image, read just before
//               the close request
//   floor_kb    this tool's own VmHWM when it spawned the command
//   exit        the command's exit status
// --snapshot writes the finished picture as a PPM file, to look at.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

long VmHwmKb(pid_t pid) {
  const std::string path = pid == 0 ? "/proc/self/status" : "/proc/" + std::to_string(pid) + "/status";
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "VmHWM: %ld", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

// The window may vanish or be unmapped between an event and our request;
// such errors only mean "not now".
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

struct Atoms {
  Atom wmName, netWmName, utf8, protocols, deleteWindow;
};

std::string TitleOf(Display* dpy, Window w, const Atoms& atoms) {
  for (Atom property : {atoms.netWmName, atoms.wmName}) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, property, 0, 256, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
      std::string title(reinterpret_cast<char*>(data), count);
      XFree(data);
      if (format == 8) return title;
    }
  }
  return {};
}

struct Snapshot {
  bool ok = false;
  int colours = 0;  // distinct pixel values, counted up to a small limit
  std::uint64_t hash = 0;
};

// Reads the window's pixels back. The hash tells one picture from another;
// the colour count tells a plain background from a drawn window.
Snapshot Look(Display* dpy, Window w, const char* savePath) {
  Snapshot s;
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(dpy, w, &attrs) || attrs.map_state != IsViewable) return s;
  XImage* image = XGetImage(dpy, w, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
  if (image == nullptr) return s;
  unsigned long seen[8];
  int nSeen = 0;
  std::uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      hash = (hash ^ p) * 1099511628211ull;
      if (nSeen < 8) {
        bool known = false;
        for (int i = 0; i < nSeen && !known; ++i) known = seen[i] == p;
        if (!known) seen[nSeen++] = p;
      }
    }
  if (savePath != nullptr) {
    if (FILE* f = std::fopen(savePath, "wb")) {
      std::fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
      for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
          const unsigned long p = XGetPixel(image, x, y);
          const unsigned char rgb[3] = {static_cast<unsigned char>((p & image->red_mask) >> 16),
                                        static_cast<unsigned char>((p & image->green_mask) >> 8),
                                        static_cast<unsigned char>(p & image->blue_mask)};
          std::fwrite(rgb, 1, 3, f);
        }
      std::fclose(f);
    }
  }
  XDestroyImage(image);
  s.ok = true;
  s.colours = nSeen;
  s.hash = hash;
  return s;
}

[[noreturn]] void Usage() {
  std::fputs("usage: firstpaint [--title T] [--timeout S] [--quiet MS] [--snapshot F.ppm] -- command [args...]\n",
             stderr);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::string title = "Form1";
  double timeoutMs = 60000, quietMs = 500;
  const char* snapshotPath = nullptr;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) Usage();
    if (a == "--title")
      title = argv[++i];
    else if (a == "--timeout")
      timeoutMs = std::atof(argv[++i]) * 1e3;
    else if (a == "--quiet")
      quietMs = std::atof(argv[++i]);
    else if (a == "--snapshot")
      snapshotPath = argv[++i];
    else
      Usage();
  }
  if (i >= argc) Usage();
  char** command = argv + i;

  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fputs("firstpaint: cannot open the display\n", stderr);
    return 2;
  }
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
    std::fputs("firstpaint: the X server has no DAMAGE extension\n", stderr);
    return 2;
  }
  XSetErrorHandler(IgnoreXError);
  const Atoms atoms{XInternAtom(dpy, "WM_NAME", False), XInternAtom(dpy, "_NET_WM_NAME", False),
                    XInternAtom(dpy, "UTF8_STRING", False), XInternAtom(dpy, "WM_PROTOCOLS", False),
                    XInternAtom(dpy, "WM_DELETE_WINDOW", False)};
  const Window root = DefaultRootWindow(dpy);
  // Selected before the command starts, so no window of its can be missed.
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);

  const long floorKb = VmHwmKb(0);
  pid_t pid = 0;
  const double t0 = NowMs();
  // posix_spawn (vfork-like): the clock's start is as close to the exec as
  // a parent can get without running code in the child.
  if (posix_spawnp(&pid, command[0], nullptr, nullptr, command, environ) != 0) {
    std::fprintf(stderr, "firstpaint: cannot start %s\n", command[0]);
    return 2;
  }

  Window target = None;
  Damage damage = None;
  double mapMs = -1, firstMs = -1, paintMs = -1, lastDamage = -1;
  std::uint64_t lastHash = 0;
  bool damaged = false, exited = false;
  int status = 0;
  rusage usage{};
  long hwmKb = -1;

  auto adopt = [&](Window w) {
    if (target != None || TitleOf(dpy, w, atoms) != title) return;
    target = w;
    damage = XDamageCreate(dpy, w, XDamageReportRawRectangles);
    XWindowAttributes attrs{};
    if (XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state != IsUnmapped) {
      mapMs = NowMs() - t0;
      damaged = true;  // it may have drawn before we were watching
      lastDamage = NowMs();
    }
  };

  const char* failure = nullptr;
  for (;;) {
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      const double now = NowMs();
      if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
        XSelectInput(dpy, e.xcreatewindow.window, StructureNotifyMask | PropertyChangeMask);
        adopt(e.xcreatewindow.window);  // a title set before we selected
      } else if (e.type == PropertyNotify && target == None &&
                 (e.xproperty.atom == atoms.wmName || e.xproperty.atom == atoms.netWmName)) {
        adopt(e.xproperty.window);
      } else if (e.type == MapNotify && e.xmap.window == target && target != None && mapMs < 0) {
        mapMs = now - t0;
      } else if (e.type == damageEvent + XDamageNotify) {
        const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
        if (d.damage == damage) {
          damaged = true;
          lastDamage = now;
        }
      }
    }
    if (damaged && target != None) {
      damaged = false;
      const double stamp = lastDamage;
      const Snapshot s = Look(dpy, target, nullptr);
      if (s.ok) {
        if (firstMs < 0 && s.colours >= 3) firstMs = stamp - t0;
        if (firstMs >= 0 && s.hash != lastHash) {
          paintMs = stamp - t0;
          lastHash = s.hash;
        }
      }
    }
    const double now = NowMs();
    if (firstMs >= 0 && now - lastDamage >= quietMs) {
      if (snapshotPath != nullptr) Look(dpy, target, snapshotPath);
      break;
    }
    if (now - t0 > timeoutMs) {
      failure = target == None ? "no window with that title appeared" : "the window was never painted";
      break;
    }
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) {
      exited = true;
      failure = "the command ended before its window was painted";
      break;
    }
    // Round trips (reading the pixels back) may have queued events already;
    // poll() would not see those.
    if (XEventsQueued(dpy, QueuedAlready) == 0) {
      pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
      poll(&fd, 1, 10);
    }
  }

  if (!exited) {
    hwmKb = VmHwmKb(pid);
    if (target != None && failure == nullptr) {
      XEvent close{};
      close.xclient.type = ClientMessage;
      close.xclient.window = target;
      close.xclient.message_type = atoms.protocols;
      close.xclient.format = 32;
      close.xclient.data.l[0] = static_cast<long>(atoms.deleteWindow);
      close.xclient.data.l[1] = CurrentTime;
      XSendEvent(dpy, target, False, NoEventMask, &close);
      XFlush(dpy);
    } else {
      kill(pid, SIGKILL);
    }
    const double asked = NowMs();
    for (;;) {
      if (wait4(pid, &status, WNOHANG, &usage) == pid) break;
      if (NowMs() - asked > 10000) {
        failure = "the command did not end after the close request";
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
        break;
      }
      usleep(2000);
    }
  }
  const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("paint_ms=%.1f first_ms=%.1f map_ms=%.1f maxrss_kb=%ld hwm_kb=%ld floor_kb=%ld exit=%d\n", paintMs,
              firstMs, mapMs, usage.ru_maxrss, hwmKb, floorKb, exitCode);
  if (failure != nullptr) {
    std::fprintf(stderr, "firstpaint: %s\n", failure);
    return 1;
  }
  return exitCode == 0 ? 0 : 1;
}
