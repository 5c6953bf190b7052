// What the window shells share and no toolkit touches: version parsing, the start-up context,
// the address policy, the navigation lock, the sender check and the hand-over of replies.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "shell/common/AddressPolicy.h"
#include "shell/common/AppConfig.h"
#include "shell/common/PageRules.h"
#include "shell/common/ReplyQueue.h"
#include "shell/common/SemanticVersion.h"

namespace yanhai {
namespace {

TEST(SemanticVersion, ParsesValidVersions) {
  struct Case {
    const char* text;
    std::uint64_t major, minor, patch;
    const char* pre;
    const char* build;
  };
  for (const Case& c : {
           Case{"0.0.0", 0, 0, 0, "", ""},
           Case{"1.22.333", 1, 22, 333, "", ""},
           Case{"1.0.0-rc.1", 1, 0, 0, "rc.1", ""},
           Case{"1.0.0-alpha-beta.0+build.7", 1, 0, 0, "alpha-beta.0", "build.7"},
           Case{"2.1.0+001", 2, 1, 0, "", "001"},
       }) {
    SCOPED_TRACE(c.text);
    SemanticVersion v = SemanticVersion::parse(c.text);
    EXPECT_EQ(v.major, c.major);
    EXPECT_EQ(v.minor, c.minor);
    EXPECT_EQ(v.patch, c.patch);
    EXPECT_EQ(v.pre_release, c.pre);
    EXPECT_EQ(v.build, c.build);
    EXPECT_EQ(v.to_string(), c.text);
  }
}

TEST(SemanticVersion, RejectsMalformedVersions) {
  for (const char* text :
       {"", "0", "0.0", "0.0.0.0", "01.0.0", "0.0.0-", "0.0.0-01", "0.0.0+", "0.0.0-a..b", "a.b.c",
        "1.0.0-é", "-1.0.0", "1.0.x", "99999999999999999999.0.0"}) {
    SCOPED_TRACE(text);
    try {
      SemanticVersion::parse(text);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()),
                "invalid semantic version \"" + std::string(text) + "\"");
    }
  }
}

TEST(AppContext, ParsesVersionAndDevelopmentAddress) {
  AppConfig config{.product_name = "yanhai",
                   .version = "0.0.0",
                   .identifier = "org.example.App",
                   .dev_url = "http://localhost:1420/",
                   .allow_automation = false,
                   .windows = {}};
  AppContext context = make_app_context(config);
  EXPECT_EQ(context.version.to_string(), "0.0.0");
  EXPECT_EQ(context.dev_origin, "http://localhost:1420");

  config.dev_url = "";
  EXPECT_FALSE(make_app_context(config).dev_origin.has_value());

  struct Good {
    const char* url;
    const char* origin;
  };
  for (const Good& c : {
           Good{"HTTP://localhost:1420", "http://localhost:1420"},
           Good{"https://dev.example:8443/a/b?x#y", "https://dev.example:8443"},
           Good{"http://user:secret@127.0.0.1:1420/", "http://127.0.0.1:1420"},
           Good{"http://[::1]:1420/", "http://[::1]:1420"},
           Good{"http://localhost/", "http://localhost"},
       }) {
    SCOPED_TRACE(c.url);
    config.dev_url = c.url;
    EXPECT_EQ(make_app_context(config).dev_origin, c.origin);
  }

  struct Bad {
    const char* url;
    const char* why;
  };
  for (const Bad& c : {
           Bad{"localhost:1420", "not an http address"},
           Bad{"file:///tmp/x", "not an http address"},
           Bad{"http://", "not an http address"},
           Bad{"http:localhost", "not an http address"},
           Bad{"http://:1420/", "not an http address"},
           Bad{"/home", "not an absolute address"},
           Bad{"1http://x/", "not an absolute address"},
           Bad{"http://localhost:14x0/", "invalid port"},
           Bad{"http://localhost:65536/", "invalid port"},
           Bad{"http://[::1/", "invalid host"},
       }) {
    SCOPED_TRACE(c.url);
    config.dev_url = c.url;
    try {
      make_app_context(config);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()),
                "invalid development address \"" + std::string(c.url) + "\": " + c.why);
    }
  }
  config.dev_url = "";
  config.version = "zero";
  EXPECT_THROW(make_app_context(config), std::invalid_argument);
}

TEST(AppContext, TheAppLoadsFromTheDevelopmentServerOnlyInDevelopmentBuilds) {
  AppContext release = make_app_context(app_configuration("", false));
  EXPECT_FALSE(release.dev_origin.has_value());
  EXPECT_EQ(release.config.product_name, "yanhai");
  EXPECT_EQ(release.version.to_string(), "0.0.0");
  ASSERT_EQ(release.config.windows.size(), 1u);
  EXPECT_EQ(release.config.windows[0].label, "main");
  EXPECT_EQ(make_app_context(app_configuration(build_config::kDevServerUrl, false)).dev_origin,
            "http://localhost:1420");
}

TEST(AddressPolicy, AllowsOnlyTheAppOrigins) {
  AddressPolicy policy({"app://localhost", "http://localhost:1420"});
  struct Case {
    const char* address;
    bool allowed;
  };
  for (const Case& c : {
           Case{"app://localhost", true},
           Case{"app://localhost/", true},
           Case{"app://localhost/detail/%E4%B8%80?x=1#y", true},
           Case{"APP://LOCALHOST/home", true},
           Case{"app://localhost?q", true},
           Case{"http://localhost:1420/home", true},
           Case{"app://localhost.example.com/", false},
           Case{"app://localhost:8080/", false},
           Case{"app://other/", false},
           Case{"http://localhost:14200/", false},
           Case{"http://localhost/", false},
           Case{"file:///etc/passwd", false},
           Case{"about:blank", false},
           Case{"https://fonts.googleapis.com/css", false},
           Case{"", false},
       }) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(policy.allows(c.address), c.allowed);
  }
}

TEST(PageRules, NavigationLockAndDroppedFiles) {
  AddressPolicy policy({"https://yanhai.localhost"});
  struct Case {
    const char* address;
    NavigationAction action;
    const char* path;
  };
  for (const Case& c : {
           Case{"https://yanhai.localhost/detail/%E4%B8%80", NavigationAction::allow, ""},
           Case{"https://yanhai.localhost.evil.com/", NavigationAction::refuse, ""},
           Case{"https://www.example.com/", NavigationAction::refuse, ""},
           Case{"about:blank", NavigationAction::refuse, ""},
           Case{"file:///C:/Users/%E6%9D%8E%20%E5%9B%9B/a%20b.txt", NavigationAction::file_drop,
                "C:\\Users\\李 四\\a b.txt"},
           Case{"FILE:///D:/x.db?y#z", NavigationAction::file_drop, "D:\\x.db"},
           Case{"file://localhost/C:/x", NavigationAction::file_drop, "C:\\x"},
           Case{"file://server/share/dir/f.txt", NavigationAction::file_drop,
                "\\\\server\\share\\dir\\f.txt"},
           Case{"file:///C:/bad%FF", NavigationAction::file_drop, "C:\\bad\uFFFD"},
       }) {
    SCOPED_TRACE(c.address);
    NavigationDecision decision = decide_navigation(policy, c.address);
    EXPECT_EQ(decision.action, c.action);
    EXPECT_EQ(decision.dropped_path, c.path);
  }
}

TEST(PageRules, CommandsOnlyFromTheAppOrigin) {
  AddressPolicy policy({"https://yanhai.localhost"});
  const std::string wire = R"({"cmd":"greet","callback":7,"error":8,"name":"x"})";
  EXPECT_EQ(refuse_sender(policy, "https://yanhai.localhost/home", wire), std::nullopt);

  const std::string why = "commands are accepted only from the app's own pages";
  struct Case {
    const char* sender;
    std::string wire;
    nlohmann::json id;
  };
  for (const Case& c : {
           Case{"https://evil.example/", wire, 8},
           Case{"file:///C:/x.html", R"({"cmd":"greet","error":9})", 9},
           Case{"file:///C:/x.html", R"({"cmd":"greet","error":"e1"})", nullptr},
           Case{"", "not json", nullptr},
           Case{"about:blank", R"({"cmd":"greet"})", nullptr},
       }) {
    SCOPED_TRACE(c.sender);
    std::optional<std::string> reply = refuse_sender(policy, c.sender, c.wire);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(nlohmann::json::parse(*reply),
              (nlohmann::json{{"id", c.id}, {"ok", false}, {"payload", why}}));
  }
}

TEST(PageRules, FileDropScriptCarriesPathsAsData) {
  std::string script = file_drop_script({"C:\\a b\\x.txt", "');alert(1);//", "\xFF"});
  const std::string head =
      "window.dispatchEvent(new CustomEvent('file-drop', { detail: { paths: JSON.parse(";
  ASSERT_TRUE(script.starts_with(head));
  ASSERT_TRUE(script.ends_with(") } }));"));
  std::string literal = script.substr(head.size(), script.size() - head.size() - 8);
  // The argument is one JSON string literal whose text is the JSON list of paths.
  nlohmann::json list = nlohmann::json::parse(nlohmann::json::parse(literal).get<std::string>());
  EXPECT_EQ(list, (nlohmann::json{"C:\\a b\\x.txt", "');alert(1);//", "\uFFFD"}));
}

TEST(PageRules, HeaderBlockForTheWebView) {
  HttpResponse response{
      200,
      {{"Content-Type", "text/html"}, {"Access-Control-Allow-Origin", "https://yanhai.localhost"}},
      "<p>"};
  EXPECT_EQ(header_block(response),
            "Content-Type: text/html\r\nAccess-Control-Allow-Origin: https://yanhai.localhost");
  EXPECT_EQ(header_block(HttpResponse{200, {}, ""}), "");
}

TEST(PageRules, ReasonPhrases) {
  const std::map<int, std::string> cases = {
      {200, "OK"}, {404, "Not Found"}, {500, "Internal Server Error"}, {299, ""}};
  for (const auto& [status, phrase] : cases) EXPECT_EQ(yanhai::reason_phrase(status), phrase);
}

// A reply names the document and the post it answers; anything else is no envelope.
TEST(PageRules, ChannelEnvelope) {
  auto envelope = yanhai::open_envelope("0a9f 12 key{\"cmd\":\"greet\"}");
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope->mark, "0a9f");
  EXPECT_EQ(envelope->post, "12");
  EXPECT_EQ(envelope->body, "key{\"cmd\":\"greet\"}");
  EXPECT_EQ(envelope->reply("{\"id\":null}"), "0a9f 12 {\"id\":null}");
  EXPECT_EQ(yanhai::open_envelope("ab 0 ")->body, "");
  for (const char* refused :
       {"", "key{}", "ab 12", " 12 x", "ab  x", "AB 1 x", "ab 1a x", "a-b 1 x",
        "00000000000000000000000000000000000000000000000000000000000000000 1 x",
        "ab 1234567890123 x"}) {
    EXPECT_FALSE(yanhai::open_envelope(refused)) << refused;
  }
}

TEST(ReplyQueue, HandsEveryReplyToTheUiThreadOnceAndWakesPerBurst) {
  std::atomic<int> wakes{0};
  ReplyQueue queue([&wakes] { ++wakes; });
  constexpr int kThreads = 4;
  constexpr int kEach = 250;
  {
    std::vector<std::jthread> workers;
    for (int t = 0; t < kThreads; ++t) {
      workers.emplace_back([&queue, t] {
        for (int i = 0; i < kEach; ++i) queue.sink()(std::to_string(t) + ":" + std::to_string(i));
      });
    }
  }
  std::vector<std::string> replies = queue.take();
  ASSERT_EQ(replies.size(), static_cast<std::size_t>(kThreads * kEach));
  std::set<std::string> distinct(replies.begin(), replies.end());
  EXPECT_EQ(distinct.size(), replies.size());
  // Each thread's replies keep their order.
  std::map<std::string, int> last;
  for (const std::string& reply : replies) {
    std::string thread = reply.substr(0, reply.find(':'));
    int n = std::stoi(reply.substr(reply.find(':') + 1));
    if (last.contains(thread)) {
      EXPECT_LT(last[thread], n);
    }
    last[thread] = n;
  }
  EXPECT_GE(wakes.load(), 1);
  EXPECT_LE(wakes.load(), kThreads * kEach);
  EXPECT_TRUE(queue.take().empty());

  // Queued while nobody took: one wake for the burst.
  int before = wakes.load();
  for (int i = 0; i < 10; ++i) queue.sink()("x");
  EXPECT_EQ(wakes.load(), before + 1);
  EXPECT_EQ(queue.take().size(), 10u);
}

TEST(ReplyQueue, RepliesAfterCloseAreDropped) {
  int wakes = 0;
  ReplySink late;
  {
    ReplyQueue queue([&wakes] { ++wakes; });
    late = queue.sink();
    late("before");
    queue.close();
    late("after");
    EXPECT_TRUE(queue.take().empty());
  }
  late("after the queue is gone");  // must not touch freed state
  EXPECT_EQ(wakes, 1);
}

}  // namespace
}  // namespace yanhai
