#include "shell/gtk/MainWindow.h"

#include <webkit2/webkit2.h>

#include <stdexcept>

#include "shell/gtk/CommandChannel.h"
#include "shell/gtk/FileDrop.h"
#include "shell/gtk/WindowIcon.h"

namespace yanhai::gtk {
namespace {

GObjectPtr<GdkPixbuf> window_icon() {
  // The pixels are static data, so the pixbuf borrows them.
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_data(kWindowIconRgba, GDK_COLORSPACE_RGB, TRUE,
                                                        8, kWindowIconSize, kWindowIconSize,
                                                        kWindowIconSize * 4, nullptr, nullptr));
}

void make_transparent(GtkWidget* window, WebKitWebView* view) {
  // All three are needed: an RGBA visual, a window GTK does not paint over, and a view that
  // clears to nothing until the page paints.
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) {
    gtk_widget_set_visual(window, rgba);
  }
  gtk_widget_set_app_paintable(window, TRUE);
  GdkRGBA clear = {0, 0, 0, 0};
  webkit_web_view_set_background_color(view, &clear);
}

}  // namespace

MainWindow::MainWindow(GtkApplication* app, WebKitWebContext* context, const WindowConfig& config,
                       const CommandRouter& router, AddressPolicy policy,
                       const std::string& start_uri, const ViewOptions& options)
    : policy_(std::move(policy)) {
  GtkWidget* window = gtk_application_window_new(app);
  if (window == nullptr)
    throw std::runtime_error("the window \"" + config.label + "\" cannot be created");
  window_ = GTK_WINDOW(window);
  gtk_widget_set_name(window, config.label.c_str());
  gtk_window_set_title(window_, config.title.c_str());
  gtk_window_set_default_size(window_, config.width, config.height);
  gtk_window_set_resizable(window_, config.resizable);
  gtk_window_set_decorated(window_, config.decorated);
  gtk_window_set_accept_focus(window_, TRUE);
  gtk_window_set_focus_on_map(window_, config.focused);
  gtk_window_set_icon(window_, window_icon().get());

  const GObjectPtr<WebKitSettings> settings(webkit_settings_new_with_settings(
      "enable-developer-extras", options.developer_extras, "hardware-acceleration-policy",
      options.software_rendering ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS,
      nullptr));
  const GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  GObject* created =
      G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                            settings.get(), "user-content-manager", content.get(),
                            "is-controlled-by-automation", options.automation, nullptr));
  if (created == nullptr) {
    gtk_widget_destroy(window);
    throw std::runtime_error("the web view of window \"" + config.label + "\" cannot be created");
  }
  view_.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(created)));
  WebKitWebView* view = view_.get();
  if (config.transparent) make_transparent(window, view);

  channel_ = std::make_unique<CommandChannel>(view, router, policy_);
  if (config.file_drop) file_drop_ = std::make_unique<FileDrop>(view);
  policy_handler_ =
      g_signal_connect(view, "decide-policy", G_CALLBACK(&MainWindow::on_decide_policy), this);
  close_handler_ = g_signal_connect(view, "close", G_CALLBACK(&MainWindow::on_close), this);
  terminated_handler_ = g_signal_connect(view, "web-process-terminated",
                                         G_CALLBACK(&MainWindow::on_web_process_terminated), this);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, start_uri.c_str());
  if (config.visible) {
    gtk_widget_show_all(window);
    if (config.focused) gtk_window_present(window_);
  }
}

MainWindow::~MainWindow() {
  g_signal_handler_disconnect(view_.get(), policy_handler_);
  g_signal_handler_disconnect(view_.get(), close_handler_);
  g_signal_handler_disconnect(view_.get(), terminated_handler_);
  // Before the view goes: both disconnect from it.
  file_drop_.reset();
  channel_.reset();
}

int MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, int type,
                                 void* data) {
  auto* self = static_cast<MainWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  // Links that ask for a new window and every navigation away from the app are refused: the view
  // only ever shows the app's own pages (a dropped file would otherwise open as file://).
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr && self->policy_.allows(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void MainWindow::on_web_process_terminated(WebKitWebView* view, int reason, void*) {
  // The page's process crashed or was ended: show the page again rather than a blank window.
  // Replies still on their way belong to the dead page's messages and go nowhere.
  g_warning("the page's process ended (%s); reloading the page",
            reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
            : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory"
                                                                 : "terminated");
  webkit_web_view_reload(view);
}

void MainWindow::on_close(WebKitWebView*, void* data) {
  // window.close() from the page or WebDriver's "close window".
  gtk_widget_destroy(GTK_WIDGET(static_cast<MainWindow*>(data)->window_));
}

}  // namespace yanhai::gtk
