#include "shell/gtk/Application.h"

#include <webkit2/webkit2.h>

#include <stdexcept>

#include "assets/SchemeOrigin.h"
#include "shell/gtk/AppScheme.h"
#include "shell/gtk/MainWindow.h"

namespace yanhai {
namespace gtk {
namespace {

// The web process's memory, in MiB, that the engine's pressure handler keeps it under, measured
// as its private dirty anonymous memory (about 150 MiB after the first look-ups, against about 350
// of RSS): it releases caches from a third of it on, and from three quarters it also collects the
// whole JavaScript heap, which otherwise grows for thousands of look-ups between the rare full
// collections the engine starts itself. Never a kill.
constexpr unsigned kWebProcessMemoryLimitMiB = 300;

std::string profile_folder(const char* base, const std::string& identifier) {
  return GCharPtr(g_build_filename(base, identifier.c_str(), nullptr)).get();
}

}  // namespace

Application::Application(AppContext context, const CommandRouter& router, const AssetServer& assets)
    : context_(std::move(context)), router_(router), assets_(assets) {
  // The test build is started afresh by WebDriver for every session, so it never hands over to a
  // running instance.
  GApplicationFlags flags =
      context_.config.allow_automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
  app_.reset(gtk_application_new(context_.config.identifier.c_str(), flags));
  if (app_ == nullptr) {
    throw std::runtime_error("invalid application identifier \"" + context_.config.identifier +
                             "\"");
  }
  g_signal_connect(app_.get(), "startup", G_CALLBACK(&Application::on_startup), this);
  g_signal_connect(app_.get(), "activate", G_CALLBACK(&Application::on_activate), this);
}

Application::~Application() { destroy_windows(); }

void Application::destroy_windows() {
  // Taken out first, so their "destroy" handlers find nothing left to erase.
  auto windows = std::move(windows_);
  windows_.clear();
  for (auto& entry : windows) gtk_widget_destroy(GTK_WIDGET(entry.second->window()));
}

int Application::run() {
  // GTK would end the process itself without a display; a window that cannot be created is our
  // fatal start-up error to report.
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");
  // No arguments reach GApplication: the program takes none.
  int status = g_application_run(G_APPLICATION(app_.get()), 0, nullptr);
  if (failure_) std::rethrow_exception(failure_);
  return status;
}

void Application::on_startup(GtkApplication*, void* data) {
  auto* self = static_cast<Application*>(data);
  const std::string& id = self->context_.config.identifier;
  std::string data_dir = profile_folder(g_get_user_data_dir(), id);
  std::string cache_dir = profile_folder(g_get_user_cache_dir(), id);
  const GObjectPtr<WebKitWebsiteDataManager> profile(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  // A dictionary stays open all day: the web process gives its caches back well before the
  // engine's default limit (the machine's memory), so thousands of look-ups do not pile them up.
  const Owned<WebKitMemoryPressureSettings, webkit_memory_pressure_settings_free> pressure(
      webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_memory_limit(pressure.get(), kWebProcessMemoryLimitMiB);
  // The strict threshold first: the conservative one must stay below it (default strict: 0.5).
  webkit_memory_pressure_settings_set_strict_threshold(pressure.get(), 0.75);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure.get(), 1.0 / 3);
  webkit_memory_pressure_settings_set_poll_interval(pressure.get(), 10);
  self->web_context_.reset(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", profile.get(),
                   "memory-pressure-settings", pressure.get(), nullptr)));
  WebKitWebContext* web_context = self->web_context_.get();
  webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  AppScheme::register_on(web_context, std::string(kSchemeOrigin), self->assets_);
  if (self->context_.config.allow_automation) {
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    g_signal_connect(web_context, "automation-started",
                     G_CALLBACK(&Application::on_automation_started), self);
  }
}

void Application::on_activate(GtkApplication*, void* data) {
  auto* self = static_cast<Application*>(data);
  if (MainWindow* running = self->main_window()) {
    // A second launch lands here: raise the window that is already open.
    gtk_window_present(running->window());
    return;
  }
  try {
    self->open_windows();
  } catch (...) {
    // Nothing may escape into GTK; run() reports it once the loop has stopped.
    self->failure_ = std::current_exception();
    self->destroy_windows();
    g_application_quit(G_APPLICATION(self->app_.get()));
  }
}

void Application::open_windows() {
  std::vector<std::string> origins{std::string(kSchemeOrigin)};
  std::string start_base(kSchemeOrigin);
  if (context_.dev_origin) {
    origins.push_back(*context_.dev_origin);
    start_base = *context_.dev_origin;
  }
  ViewOptions options{.automation = context_.config.allow_automation,
                      .developer_extras = context_.dev_origin.has_value(),
                      .software_rendering = true};
  for (const WindowConfig& config : context_.config.windows) {
    auto window = std::make_unique<MainWindow>(app_.get(), web_context_.get(), config, router_,
                                               AddressPolicy(origins),
                                               start_base + config.start_path, options);
    std::string label = config.label;
    g_signal_connect_swapped(window->window(), "destroy",
                             G_CALLBACK(+[](Application* self, GtkWidget* widget) {
                               std::erase_if(self->windows_, [widget](const auto& entry) {
                                 return GTK_WIDGET(entry.second->window()) == widget;
                               });
                             }),
                             this);
    windows_[label] = std::move(window);
  }
}

MainWindow* Application::main_window() const {
  auto found = windows_.find("main");
  if (found != windows_.end()) return found->second.get();
  return windows_.empty() ? nullptr : windows_.begin()->second.get();
}

void Application::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                        void* data) {
  auto* self = static_cast<Application*>(data);
  const Owned<WebKitApplicationInfo, webkit_application_info_unref> info(
      webkit_application_info_new());
  webkit_application_info_set_name(info.get(), self->context_.config.product_name.c_str());
  const SemanticVersion& v = self->context_.version;
  webkit_application_info_set_version(info.get(), static_cast<guint64>(v.major),
                                      static_cast<guint64>(v.minor), static_cast<guint64>(v.patch));
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(&Application::on_create_web_view), self);
}

WebKitWebView* Application::on_create_web_view(WebKitAutomationSession*, void* data) {
  auto* self = static_cast<Application*>(data);
  // The session drives the main window; it is opened again if the session closed it.
  try {
    if (self->main_window() == nullptr) self->open_windows();
  } catch (const std::exception& error) {
    g_warning("%s", error.what());
    return nullptr;
  }
  MainWindow* window = self->main_window();
  return window != nullptr ? window->view() : nullptr;
}

}  // namespace gtk
}  // namespace yanhai
