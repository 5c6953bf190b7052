// A helper of the app's end-to-end tests for what WebDriver cannot do: act on the window the
// way the desktop does.
//   yanhai-e2e-xtool close TITLE     asks the window titled TITLE to close, as a title-bar close
//                                    button does (WM_DELETE_WINDOW)
//   yanhai-e2e-xtool count TITLE     prints how many windows are titled TITLE
//   yanhai-e2e-xtool drop FILE X Y   drags FILE from a window of its own and drops it at the
//                                    screen point X, Y through real pointer events (XTest)
// Exit status 0 when done, 1 when the window was not found or the drag did not end.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads only _NET_WM_NAME of type UTF8_STRING; a window without it gives an empty string, so an
// untitled window matches only an empty TITLE.
std::string window_title(Display* display, Window window) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  // The length 1024 counts 32-bit units, so up to 4096 bytes of title are read. UTF-8 text comes
  // in format 8, which makes count a number of bytes.
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

// Depth-first: GTK may put the titled window below a frame or wrapper.
void find_titled(Display* display, Window root, const std::string& title,
                 std::vector<Window>& found) {
  Window parent, *children = nullptr;
  unsigned int count = 0;
  // root also receives the screen's root window here; the children were asked for with its old
  // value, and it is not read again.
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    // A match does not end the descent: a parent and a child with the same title are both added,
    // the parent first.
    if (window_title(display, children[i]) == title) found.push_back(children[i]);
    find_titled(display, children[i], title, found);
  }
  if (children != nullptr) XFree(children);
}

std::vector<Window> titled(Display* display, const std::string& title) {
  std::vector<Window> found;
  find_titled(display, DefaultRootWindow(display), title, found);
  return found;
}

int count_windows(const std::string& title) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  std::printf("%zu\n", titled(display, title).size());
  XCloseDisplay(display);
  return 0;
}

// Success means only that the request was sent; the program may still ask its user or stay open.
// Of several windows with the title, the first one found gets the request.
int close_window(const std::string& title) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  std::vector<Window> found = titled(display, title);
  Window target = found.empty() ? 0 : found.front();
  if (target == 0) {
    std::fprintf(stderr, "xtool: no window titled %s\n", title.c_str());
    XCloseDisplay(display);
    return 1;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 has Xlib take the data as longs: the protocol atom in l[0], the timestamp in l[1].
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the X server delivers the event to the client that created the
  // window.
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}

// State shared by the GTK callbacks through their user-data pointer. It lives on the stack of
// drop_file, whose main loop is what runs them.
struct Drag {
  std::string uri;
  int to_x, to_y;
  int from_x = 0, from_y = 0;
  int step = 0;
  bool ended = false;
  // Stays 1 unless drag-end arrives, so a timeout exits with failure.
  int status = 1;
};

constexpr int kSteps = 30;

// GDK's own connection, so it can be used only after gtk_init.
Display* xdisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// Timer callback, one pointer event per tick: steps 1 to 30 travel, 31 to 39 hold still over the
// target, and step 40 releases the button and removes the timer.
gboolean move_step(gpointer data) {
  auto* drag = static_cast<Drag*>(data);
  Display* display = xdisplay();
  ++drag->step;
  if (drag->step <= kSteps) {
    // Multiplying before dividing keeps the integer steps even and makes step 30 land exactly on
    // the target. From 1060 to 460, step 15 gives 1060 - 600 * 15 / 30 = 760.
    int x = drag->from_x + (drag->to_x - drag->from_x) * drag->step / kSteps;
    int y = drag->from_y + (drag->to_y - drag->from_y) * drag->step / kSteps;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
    return G_SOURCE_CONTINUE;
  }
  if (drag->step < kSteps + 10) {
    // Let the drop target answer the last position before the button goes up.
    XTestFakeMotionEvent(display, -1, drag->to_x, drag->to_y, CurrentTime);
    XFlush(display);
    return G_SOURCE_CONTINUE;
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  return G_SOURCE_REMOVE;
}

gboolean start_drag(gpointer data) {
  auto* drag = static_cast<Drag*>(data);
  Display* display = xdisplay();
  // The pointer must be over the event box before the press, or the press would go to another
  // window and start no drag.
  XTestFakeMotionEvent(display, -1, drag->from_x, drag->from_y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XFlush(display);
  g_timeout_add(30, move_step, drag);
  return G_SOURCE_REMOVE;
}

// Runs when the drop target asks for the data; the list must end with a null pointer.
void on_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer self) {
  auto* drag = static_cast<Drag*>(self);
  gchar* uris[] = {const_cast<gchar*>(drag->uri.c_str()), nullptr};
  gtk_selection_data_set_uris(data, uris);
}

void on_drag_end(GtkWidget*, GdkDragContext*, gpointer self) {
  auto* drag = static_cast<Drag*>(self);
  drag->ended = true;
  drag->status = 0;
  gtk_main_quit();
}

// FALSE leaves GTK to do its own handling of the failed drag.
gboolean on_drag_failed(GtkWidget*, GdkDragContext*, GtkDragResult result, gpointer) {
  std::fprintf(stderr, "xtool: the drag failed (result %d)\n", static_cast<int>(result));
  return FALSE;
}

// Ends the main loop without touching the drag's state, so drop_file can tell a timeout from a
// finished drag.
gboolean give_up(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

int drop_file(const char* file, int x, int y) {
  gtk_init(nullptr, nullptr);
  Drag drag;
  // Needs an absolute path; a relative one yields null, and the command exits with 1.
  gchar* uri = g_filename_to_uri(file, nullptr, nullptr);
  if (uri == nullptr) return 1;
  drag.uri = uri;
  g_free(uri);
  drag.to_x = x;
  drag.to_y = y;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Without decorations the event box fills the window from its corner, which the fixed press
  // point below relies on.
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  gtk_window_move(GTK_WINDOW(window), 1000, 40);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry target = {const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_data_get), &drag);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_drag_end), &drag);
  g_signal_connect(box, "drag-failed", G_CALLBACK(on_drag_failed), &drag);
  gtk_widget_show_all(window);
  // The centre of the source window: 1000 + 120 / 2 and 40 + 120 / 2.
  drag.from_x = 1060;
  drag.from_y = 100;
  // The delay lets the window appear before the button is pressed on it.
  g_timeout_add(500, start_drag, &drag);
  g_timeout_add_seconds(15, give_up, nullptr);
  gtk_main();
  if (!drag.ended) std::fprintf(stderr, "xtool: the drag did not end\n");
  return drag.status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) return close_window(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "count") == 0) return count_windows(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "drop") == 0) {
    return drop_file(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  }
  std::fprintf(stderr, "usage: yanhai-e2e-xtool close TITLE | count TITLE | drop FILE X Y\n");
  // Wrong usage has its own status, apart from the 1 of a command that failed.
  return 2;
}
