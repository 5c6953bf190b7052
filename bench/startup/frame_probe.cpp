// Starts a program on the current X display and measures, from the moment it is started:
//   - the time until its window shows the page's first rendered frame: the first moment a
//     patch of the window's client area has the colour the page settles on (the reference);
//   - the resident memory of its whole process tree (the UI process and every process it
//     started: web, network) once the page has been shown for SETTLE_MS.
//
//   frame_probe reference X Y SETTLE_MS -- PROGRAM [ARGS...]
//       prints "R G B": the colour of the 32 x 32 patch at X, Y of the window (a negative Y
//       counts from the bottom) after SETTLE_MS: a calibration run
//   frame_probe measure X Y R G B SETTLE_MS -- PROGRAM [ARGS...]
//       prints "startup_ms=… rss_kib=… pss_kib=… processes=… window_ms=…"
//       (window_ms: when the window was first mapped)
// The program is ended with SIGTERM afterwards.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPatch = 32;
// Where the patch lies in the window; a negative y counts from the bottom edge.
int patch_x = 24, patch_y = -80;

struct Colour {
  double r = 0, g = 0, b = 0;
};

long window_pid(Display* display, Window window) {
  Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    if (count == 1) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

// The program's main window: its largest mapped top-level window of at least 200 x 200.
Window main_window(Display* display, long pid) {
  Window root = DefaultRootWindow(display), parent, *children = nullptr;
  unsigned int count = 0;
  Window best = 0;
  long best_area = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
    if (window_pid(display, children[i]) != pid) continue;
    long area = static_cast<long>(a.width) * a.height;
    if (a.width >= 200 && a.height >= 200 && area > best_area) {
      best = children[i];
      best_area = area;
    }
  }
  if (children != nullptr) XFree(children);
  return best;
}

bool patch_colour(Display* display, Window window, Colour& out) {
  // Read from the root window: what is on screen, whatever visual the window uses.
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a)) return false;
  XImage* image = XGetImage(display, DefaultRootWindow(display), a.x + patch_x,
                            a.y + (patch_y < 0 ? a.height + patch_y : patch_y), kPatch, kPatch,
                            AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  Colour sum;
  for (int y = 0; y < kPatch; ++y) {
    for (int x = 0; x < kPatch; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      sum.r += (p >> 16) & 0xff;
      sum.g += (p >> 8) & 0xff;
      sum.b += p & 0xff;
    }
  }
  XDestroyImage(image);
  double n = kPatch * kPatch;
  out = {sum.r / n, sum.g / n, sum.b / n};
  return true;
}

std::map<int, int> parents() {
  std::map<int, int> result;
  DIR* proc = opendir("/proc");
  while (dirent* entry = readdir(proc)) {
    int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    int ppid;
    rest >> state >> ppid;
    result[pid] = ppid;
  }
  closedir(proc);
  return result;
}

std::set<int> tree(int root) {
  std::map<int, int> ppid = parents();
  std::set<int> members{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (auto [pid, parent] : ppid) {
      if (members.count(parent) && !members.count(pid)) {
        members.insert(pid);
        grew = true;
      }
    }
  }
  return members;
}

long field_kib(const std::string& file, const std::string& name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + name.size());
  }
  return 0;
}

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "frame_probe: %s\n", why);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  if (argc < 6)
    fail(
        "usage: frame_probe reference X Y SETTLE_MS -- PROGRAM... | measure X Y R G B SETTLE_MS -- "
        "PROGRAM...");
  bool measure = std::strcmp(argv[arg], "measure") == 0;
  patch_x = std::atoi(argv[arg + 1]);
  patch_y = std::atoi(argv[arg + 2]);
  arg += 2;
  bool trace = std::getenv("FRAME_PROBE_TRACE") != nullptr;
  ++arg;
  Colour reference;
  if (measure) {
    reference = {std::atof(argv[arg]), std::atof(argv[arg + 1]), std::atof(argv[arg + 2])};
    arg += 3;
  }
  int settle_ms = std::atoi(argv[arg++]);
  if (arg >= argc || std::strcmp(argv[arg], "--") != 0) fail("missing --");
  ++arg;

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) fail("no X display");
  // Windows come and go while we look at them; a vanished one is simply skipped.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

  Clock::time_point start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[arg], argv + arg);
    _exit(127);
  }
  Clock::time_point deadline = start + std::chrono::seconds(60);
  Window window = 0;
  double startup_ms = -1, window_ms = -1;
  auto elapsed_ms = [&] {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  while (Clock::now() < deadline) {
    if (window == 0 && (window = main_window(display, child)) != 0) window_ms = elapsed_ms();
    Colour c;
    if (trace && window != 0 && patch_colour(display, window, c)) {
      std::fprintf(stderr, "%8.1f ms  %5.1f %5.1f %5.1f\n",
                   std::chrono::duration<double, std::milli>(Clock::now() - start).count(), c.r,
                   c.g, c.b);
    }
    if (window != 0 && measure && patch_colour(display, window, c) &&
        std::fabs(c.r - reference.r) < 3 && std::fabs(c.g - reference.g) < 3 &&
        std::fabs(c.b - reference.b) < 3) {
      startup_ms = elapsed_ms();
      break;
    }
    if (window != 0 && !measure) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (window == 0 || (measure && startup_ms < 0)) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    fail("the window never showed the page");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
  if (!measure) {
    Colour c;
    patch_colour(display, window, c);
    std::printf("%.1f %.1f %.1f\n", c.r, c.g, c.b);
  } else {
    long rss = 0, pss = 0;
    std::set<int> members = tree(child);
    for (int pid : members) {
      std::string base = "/proc/" + std::to_string(pid);
      rss += field_kib(base + "/status", "VmRSS:");
      pss += field_kib(base + "/smaps_rollup", "Pss:");
    }
    std::printf("startup_ms=%.1f rss_kib=%ld pss_kib=%ld processes=%zu window_ms=%.1f\n",
                startup_ms, rss, pss, members.size(), window_ms);
  }
  std::fflush(stdout);
  for (int pid : tree(child)) {
    if (pid != child) kill(pid, SIGTERM);
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return 0;
}
