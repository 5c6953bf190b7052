// What the WebView2 shell decides without Windows: the navigation lock, the sender check, the drop
// script, the head of a served response, the channel's envelope and the hand-over of replies.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/common/AddressPolicy.h"
#include "shell/win/portable/ChannelEnvelope.h"
#include "shell/win/portable/DropScript.h"
#include "shell/win/portable/NavigationLock.h"
#include "shell/win/portable/ReplyQueue.h"
#include "shell/win/portable/ResponseHead.h"
#include "shell/win/portable/SenderCheck.h"

namespace yanhai {
namespace {

TEST(NavigationLock, AppOriginsAndDroppedFiles) {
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

TEST(SenderCheck, CommandsOnlyFromTheAppOrigin) {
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

TEST(DropScript, CarriesPathsAsData) {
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

TEST(ResponseHead, HeaderBlock) {
  HttpResponse response{
      200,
      {{"Content-Type", "text/html"}, {"Access-Control-Allow-Origin", "https://yanhai.localhost"}},
      "<p>"};
  EXPECT_EQ(header_block(response),
            "Content-Type: text/html\r\nAccess-Control-Allow-Origin: https://yanhai.localhost");
  EXPECT_EQ(header_block(HttpResponse{200, {}, ""}), "");
}

TEST(ResponseHead, ReasonPhrases) {
  const std::map<int, std::string> cases = {
      {200, "OK"}, {404, "Not Found"}, {500, "Internal Server Error"}, {299, ""}};
  for (const auto& [status, phrase] : cases) EXPECT_EQ(yanhai::reason_phrase(status), phrase);
}

// A reply names the document and the post it answers; anything else is no envelope.
TEST(ChannelEnvelope, OpensOnlyWellFormedEnvelopes) {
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
