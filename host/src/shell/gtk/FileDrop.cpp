/*
 * Turns a drop of files from another program into a page event, in a chain of GTK signals. The
 * motion handler accepts the drag, the drop handler asks for its data, and the data handler turns
 * the URIs into local paths, ends the drag and reports them. Each handler tests the drag afresh,
 * so no drag state is kept between signals.
 */
#include "shell/gtk/FileDrop.h"

#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "shell/gtk/Owned.h"

namespace yanhai::gtk {
namespace {

constexpr char kUriList[] = "text/uri-list";

// A drag from outside the app that carries addresses: ours to take.
bool is_external_file_drag(GdkDragContext* drag) {
  // GTK knows the source widget only for drags begun in this same application.
  if (gtk_drag_get_source_widget(drag) != nullptr) return false;
  GdkAtom uri_list = gdk_atom_intern_static_string(kUriList);
  // The list belongs to the drag context and is not freed here. Atoms are interned, so comparing
  // pointers compares names.
  for (GList* t = gdk_drag_context_list_targets(drag); t != nullptr; t = t->next) {
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list) return true;
  }
  return false;
}

}  // namespace

FileDrop::FileDrop(WebKitWebView* view) : view_(view) {
  // Connected before WebKit's own class handlers run, so a handled drag never reaches them.
  handlers_ = {
      g_signal_connect(view, "drag-motion", G_CALLBACK(&FileDrop::on_motion), this),
      g_signal_connect(view, "drag-leave", G_CALLBACK(&FileDrop::on_leave), this),
      g_signal_connect(view, "drag-drop", G_CALLBACK(&FileDrop::on_drop), this),
      g_signal_connect(view, "drag-data-received", G_CALLBACK(&FileDrop::on_data), this),
  };
}

FileDrop::~FileDrop() {
  // view_ is borrowed, so the view must still be alive here; MainWindow resets this object before
  // its own reference goes.
  for (unsigned long id : handlers_) g_signal_handler_disconnect(view_, id);
}

int FileDrop::on_motion(GtkWidget*, GdkDragContext* drag, int, int, unsigned time, void*) {
  if (!is_external_file_drag(drag)) return FALSE;
  gdk_drag_status(drag, GDK_ACTION_COPY, time);
  return TRUE;
}

void FileDrop::on_leave(GtkWidget* widget, GdkDragContext* drag, unsigned, void*) {
  // This signal has no return value that could end the emission, unlike motion and drop, where
  // TRUE does.
  if (is_external_file_drag(drag)) g_signal_stop_emission_by_name(widget, "drag-leave");
}

int FileDrop::on_drop(GtkWidget* widget, GdkDragContext* drag, int, int, unsigned time, void*) {
  if (!is_external_file_drag(drag)) return FALSE;
  // This only requests the data, which arrives later in on_data; the drag stays open until
  // gtk_drag_finish there.
  gtk_drag_get_data(widget, drag, gdk_atom_intern_static_string(kUriList), time);
  return TRUE;
}

void FileDrop::on_data(GtkWidget* widget, GdkDragContext* drag, int, int, GtkSelectionData* data,
                       unsigned, unsigned time, void* self) {
  if (!is_external_file_drag(drag)) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  if (const Owned<gchar*, g_strfreev> uris{gtk_selection_data_get_uris(data)}) {
    for (gchar** uri = uris.get(); *uri != nullptr; ++uri) {
      // A URI that names no local file gives null and is skipped, so a mixed drop still reports
      // its files. Escapes are decoded: %20 becomes a space.
      if (const GCharPtr path{g_filename_from_uri(*uri, nullptr, nullptr)}) {
        paths.emplace_back(path.get());
      }
    }
  }
  // FALSE means the source is not asked to delete its files, as the drop is a copy.
  gtk_drag_finish(drag, !paths.empty(), FALSE, time);
  if (!paths.empty()) report(static_cast<FileDrop*>(self)->view_, paths);
}

void FileDrop::report(WebKitWebView* view, const std::vector<std::string>& paths) {
  // The paths travel as one JSON argument, never spliced into script text. File names need not
  // be UTF-8; bytes that are not become U+FFFD.
  std::string json =
      nlohmann::json(paths).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  // The key "json" becomes the name of the variable the script reads.
  g_variant_builder_add(&args, "{sv}", "json", g_variant_new_string(json.c_str()));
  webkit_web_view_call_async_javascript_function(
      view,
      "window.dispatchEvent(new CustomEvent('file-drop', { detail: { paths: JSON.parse(json) } "
      "}));",
      -1, g_variant_builder_end(&args), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        // Nothing to do with the outcome; both are released.
        GErrorPtr error;
        const GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, OutPtr(error)));
      },
      nullptr);
}

}  // namespace yanhai::gtk
