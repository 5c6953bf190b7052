// Files dropped on the web view: the host takes the drop and reports the paths to the page as a
// "file-drop" event (window.dispatchEvent(new CustomEvent('file-drop', {detail: {paths}}))).
// The web view never sees such a drop, so it never navigates to the dropped file.
// Drags that start inside the page (selected text, images) stay with the web view.
#pragma once

#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkDragContext GdkDragContext;
typedef struct _GtkSelectionData GtkSelectionData;

namespace yanhai::gtk {

class FileDrop {
 public:
  explicit FileDrop(WebKitWebView* view);
  ~FileDrop();
  FileDrop(const FileDrop&) = delete;
  FileDrop& operator=(const FileDrop&) = delete;

  // Sends the event to the page.
  static void report(WebKitWebView* view, const std::vector<std::string>& paths);

 private:
  static int on_motion(GtkWidget* widget, GdkDragContext* drag, int x, int y, unsigned time,
                       void* self);
  static void on_leave(GtkWidget* widget, GdkDragContext* drag, unsigned time, void* self);
  static int on_drop(GtkWidget* widget, GdkDragContext* drag, int x, int y, unsigned time,
                     void* self);
  static void on_data(GtkWidget* widget, GdkDragContext* drag, int x, int y, GtkSelectionData* data,
                      unsigned info, unsigned time, void* self);

  WebKitWebView* view_;
  std::vector<unsigned long> handlers_;
};

}  // namespace yanhai::gtk
