// The main window on a real display (run under xvfb-run): how it is created, the command
// channel as the page sees it, and file-drop reports. The tests run inside the application's
// "activate" handler, where windows may be created, and turn the main loop while they wait.
#include <gtest/gtest.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetServer.h"
#include "assets/EmbeddedAssets.h"
#include "assets/SchemeOrigin.h"
#include "shell/common/WebView2Channel.h"
#include "shell/gtk/AppScheme.h"
#include "shell/gtk/CommandChannel.h"
#include "shell/gtk/FileDrop.h"
#include "shell/gtk/MainWindow.h"
#include "shell/gtk/WindowIcon.h"
#include "support/CommandHost.h"

namespace yanhai::gtk {
namespace {

GtkApplication* g_app = nullptr;

// Turns the main loop until done() holds or the time is up.
template <typename Done>
bool spin_until(Done done, int seconds = 20) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// Runs an async function body in the page; it must return a string.
std::string page_eval(WebKitWebView* view, const std::string& body) {
  struct Outcome {
    bool done = false;
    std::string text;
  } outcome;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value != nullptr) {
          char* s = jsc_value_to_string(value);
          out->text = s;
          g_free(s);
          g_object_unref(value);
        } else {
          out->text = std::string("script error: ") + error->message;
          g_error_free(error);
        }
        out->done = true;
      },
      &outcome);
  EXPECT_TRUE(spin_until([&] { return outcome.done; })) << "no answer to: " << body;
  return outcome.text;
}

class MainWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    assets_ = std::make_unique<AssetServer>(embedded_page_assets(), kSchemeOrigin);
    host_ = std::make_unique<test::CommandHost>();
    context_ = webkit_web_context_new_ephemeral();
    AppScheme::register_on(context_, std::string(kSchemeOrigin), *assets_);
  }

  static void TearDownTestSuite() {
    host_.reset();
    g_object_unref(context_);
    assets_.reset();
  }

  void SetUp() override {
    const WindowConfig config = main_window_config();
    window_ = std::make_unique<MainWindow>(g_app, context_, config, host_->router,
                                           AddressPolicy({std::string(kSchemeOrigin)}),
                                           std::string(kSchemeOrigin) + "/", ViewOptions{});
    // The page redirects "/" to "/home" once it has opened its database.
    ASSERT_TRUE(spin_until([&] {
      const char* uri = webkit_web_view_get_uri(window_->view());
      return uri != nullptr && std::string(uri) == std::string(kSchemeOrigin) + "/home";
    })) << webkit_web_view_get_uri(window_->view());
  }

  void TearDown() override {
    gtk_widget_destroy(GTK_WIDGET(window_->window()));
    window_.reset();
  }

  WebKitWebView* view() { return window_->view(); }

  static std::unique_ptr<AssetServer> assets_;
  static std::unique_ptr<test::CommandHost> host_;
  static WebKitWebContext* context_;
  std::unique_ptr<MainWindow> window_;
};

std::unique_ptr<AssetServer> MainWindowTest::assets_;
std::unique_ptr<test::CommandHost> MainWindowTest::host_;
WebKitWebContext* MainWindowTest::context_ = nullptr;

TEST_F(MainWindowTest, IsCreatedAsConfigured) {
  GtkWindow* window = window_->window();
  EXPECT_STREQ(gtk_window_get_title(window), "青简文典");
  EXPECT_TRUE(gtk_window_get_resizable(window));
  EXPECT_TRUE(gtk_window_get_decorated(window));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
  ASSERT_TRUE(spin_until([&] {
    return gtk_widget_get_allocated_width(GTK_WIDGET(view())) == 800 &&
           gtk_widget_get_allocated_height(GTK_WIDGET(view())) == 600;
  })) << gtk_widget_get_allocated_width(GTK_WIDGET(view()))
      << " x " << gtk_widget_get_allocated_height(GTK_WIDGET(view()));
  EXPECT_EQ(page_eval(view(), "return `${innerWidth} x ${innerHeight}`;"), "800 x 600");
}

TEST_F(MainWindowTest, HasATransparentBackground) {
  GtkWidget* window = GTK_WIDGET(window_->window());
  GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
  ASSERT_NE(rgba, nullptr) << "the display offers no RGBA visual";
  EXPECT_EQ(gtk_widget_get_visual(window), rgba);
  EXPECT_TRUE(gtk_widget_get_app_paintable(window));
  GdkRGBA background;
  webkit_web_view_get_background_color(view(), &background);
  EXPECT_EQ(background.alpha, 0.0);
}

TEST_F(MainWindowTest, CarriesTheDecodedIcon) {
  GdkPixbuf* icon = gtk_window_get_icon(window_->window());
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(gdk_pixbuf_get_width(icon), 32);
  ASSERT_EQ(gdk_pixbuf_get_height(icon), 32);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(icon));
  const guchar* pixels = gdk_pixbuf_read_pixels(icon);
  int stride = gdk_pixbuf_get_rowstride(icon);
  auto pixel = [&](int x, int y) { return pixels + y * stride + x * 4; };
  // Transparent around the fragment, an opaque brownish bone in the middle.
  EXPECT_EQ(pixel(0, 0)[3], 0);
  EXPECT_EQ(pixel(31, 31)[3], 0);
  const guchar* middle = pixel(10, 20);
  EXPECT_EQ(middle[3], 255);
  EXPECT_GT(middle[0], middle[2]) << "red over blue: a brown tone";
  // Rows top first, columns left first: the 日 carving lies low, the crack on the right.
  auto dark = [&](int x, int y) { return pixel(x, y)[3] == 255 && pixel(x, y)[0] < 130; };
  EXPECT_TRUE(dark(14, 17));
  EXPECT_FALSE(dark(14, 14));
  EXPECT_TRUE(dark(24, 9));
  EXPECT_FALSE(dark(7, 9));
  for (int y = 0; y < 32; ++y) {
    ASSERT_EQ(std::memcmp(pixel(0, y), &kWindowIconRgba[y * 32 * 4], 32 * 4), 0) << "row " << y;
  }
}

TEST_F(MainWindowTest, ChannelRoutesRepliesToTheirCallers) {
  // Host command (answered at once), bridge command (answered from a worker) and a refusal,
  // all in flight together.
  std::string answers = page_eval(view(), R"JS(
    const settle = (p) => p.then((v) => ['ok', v], (e) => ['error', e]);
    const all = await Promise.all([
      settle(window.yanhai.invoke('plugin:sqlite|select',
        { path: './window-test.db', sql: 'select 1', values: [] })),
      settle(window.yanhai.invoke('greet', { name: '杜甫' })),
      settle(window.yanhai.invoke('plugin:sqlite|open', { path: ':memory:' })),
      settle(window.yanhai.invoke('nope', {})),
    ]);
    const greeted = all[1][0] === 'ok' && all[1][1].includes('杜甫');
    return JSON.stringify([all[0], greeted, all[2], all[3]]);)JS");
  EXPECT_EQ(answers, R"([["error","database ./window-test.db not opened"],true,)"
                     R"(["ok",null],["error","command nope not found"]])");
}

// Waits until the view shows a new document: the old one's marker is gone and the glue is back.
bool spin_until_new_document(WebKitWebView* view) {
  return spin_until([&] {
    return !webkit_web_view_is_loading(view) &&
           page_eval(view, "return typeof window.marker + ' ' + typeof window.yanhai;") ==
               "undefined object";
  });
}

TEST_F(MainWindowTest, AReplyBelongsToTheDocumentThatAsked) {
  // The old document's slow query answers after a reload; the new document's call, which waits
  // behind it on the bridge, gets its own answer.
  ASSERT_EQ(page_eval(view(), R"JS(
    await window.yanhai.invoke('plugin:sqlite|open', { path: './window-reload.db' });
    window.marker = 1;
    window.yanhai.invoke('plugin:sqlite|select', { path: './window-reload.db', values: [],
      sql: 'with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000) '
        + 'select count(*) as n from c' });
    return 'asked';)JS"),
            "asked");
  webkit_web_view_reload(view());
  ASSERT_TRUE(spin_until_new_document(view()));
  EXPECT_EQ(page_eval(view(), R"JS(
    const rows = await window.yanhai.invoke('plugin:sqlite|select',
      { path: './window-reload.db', sql: 'select 2 as n', values: [] });
    return JSON.stringify(rows);)JS"),
            R"([{"n":2}])");
}

TEST_F(MainWindowTest, AnEndedPageProcessShowsThePageAgain) {
  ASSERT_EQ(page_eval(view(), "window.marker = 1; return 'marked';"), "marked");
  webkit_web_view_terminate_web_process(view());
  ASSERT_TRUE(spin_until_new_document(view()));
  EXPECT_EQ(page_eval(view(), "return await window.yanhai.invoke('greet', { name: '李白' });"),
            "Hello, 李白, greetings from the host of 青简文典.");
}

// The Windows glue's handler, run in a real script engine over a stand-in for chrome.webview: a
// reply settles only the post its envelope names, in the document whose mark it carries.
TEST_F(MainWindowTest, WebView2AdapterSettlesOnlyThePostItsReplyNames) {
  const std::string adapter = webview2_channel_adapter("KEY", true);
  EXPECT_EQ(page_eval(view(), R"JS(
    const listeners = [];
    const posted = [];
    window.chrome = { webview: {
      addEventListener: (type, f) => listeners.push(f),
      postMessage: (text) => posted.push(text),
      postMessageWithAdditionalObjects: (text, objects) => posted.push([text, objects.length]),
    } };
    const handler = )JS" + adapter +
                                  R"JS(;
    const first = handler.postMessage('KEY{"cmd":"a"}');
    const second = handler.postMessage('KEY{"cmd":"b"}');
    const [mark, post, body] = posted[0].split(' ');
    const send = (data) => listeners.forEach((f) => f({ data }));
    send('0123456789abcdef0123456789abcdef 1 {"id":1,"payload":"another document"}');
    send(mark + ' 2 {"id":1,"payload":"second"}');
    send('{"id":1,"payload":"no envelope"}');
    send(mark + ' 1 {"id":1,"payload":"first"}');
    const drop = new DataTransfer();
    drop.items.add(new File(['x'], 'x.txt'));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: drop, cancelable: true }));
    const dropped = posted[2];
    return JSON.stringify([/^[0-9a-f]{32}$/.test(mark), post, body, await first, await second,
      dropped && dropped[0] === mark + ' 0 KEYdrop', dropped && dropped[1]]);)JS"),
            R"([true,"1","KEY{\"cmd\":\"a\"}","{\"id\":1,\"payload\":\"first\"}",)"
            R"("{\"id\":1,\"payload\":\"second\"}",true,1])");
}

TEST_F(MainWindowTest, ChannelRefusesMessagesThatAreNoText) {
  std::string answers = page_eval(view(), R"JS(
    const post = (m) => window.webkit.messageHandlers.yanhai.postMessage(m).then(JSON.parse);
    return JSON.stringify([await post({ cmd: 'greet' }), (await post('not json')).ok]);)JS");
  EXPECT_EQ(answers,
            R"([{"id":null,"ok":false,"payload":"a command message must be a JSON text"},false])");
}

TEST_F(MainWindowTest, FileDropReportsPathsAsData) {
  page_eval(view(), R"JS(
    window.__drops = [];
    window.addEventListener('file-drop', (e) => window.__drops.push(e.detail.paths));
    return '';)JS");
  // Quotes, backslashes and markup in names must arrive as they are; bytes that are not UTF-8
  // become U+FFFD.
  FileDrop::report(view(), {"/tmp/it's \"a\" \\ </script>.txt", "/tmp/\xff.bin"});
  std::string drops;
  ASSERT_TRUE(spin_until([&] {
    drops = page_eval(view(), "return JSON.stringify(window.__drops);");
    return drops != "[]";
  }));
  EXPECT_EQ(drops, R"([["/tmp/it's \"a\" \\ </script>.txt","/tmp/)"
                   "\xef\xbf\xbd"
                   R"(.bin"]])");
  EXPECT_EQ(std::string(webkit_web_view_get_uri(view())), std::string(kSchemeOrigin) + "/home");
}

TEST_F(MainWindowTest, ChannelRefusesPagesOfOtherOrigins) {
  // A bare view with the channel, showing a page that claims another origin.
  WebKitWebView* other = WEBKIT_WEB_VIEW(
      g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, nullptr)));
  {
    CommandChannel channel(other, host_->router, AddressPolicy({std::string(kSchemeOrigin)}));
    webkit_web_view_load_html(other, "<!doctype html><p>elsewhere</p>", "https://example.com/");
    ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(other); }));
    EXPECT_EQ(page_eval(other, R"JS(
      return window.yanhai.invoke('greet', { name: 'x' })
        .then((v) => 'resolved: ' + v, (e) => e);)JS"),
              "commands are accepted only from the app's own pages");
  }
  g_object_unref(other);
}

}  // namespace
}  // namespace yanhai::gtk

namespace {

int status = 1;

void run_tests(GtkApplication* app, gpointer) {
  g_application_hold(G_APPLICATION(app));
  status = RUN_ALL_TESTS();
  g_application_release(G_APPLICATION(app));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // A throwaway working folder: the page opens ./dict.db, and the tests open files there too.
  char folder[] = "/tmp/yanhai-window-test.XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) return 1;
  yanhai::gtk::g_app = gtk_application_new("org.yanhai.WindowTest", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(yanhai::gtk::g_app, "activate", G_CALLBACK(run_tests), nullptr);
  g_application_run(G_APPLICATION(yanhai::gtk::g_app), 0, nullptr);
  g_object_unref(yanhai::gtk::g_app);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
