// yanhai-cli, driven as the page tests and benchmarks drive it: a real process with pipes.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "assets/EmbeddedAssets.h"
#include "support/TempDir.h"

extern char** environ;

namespace yanhai {
namespace {

using nlohmann::json;
using namespace std::string_literals;

struct CliRun {
  int status;
  std::string out;
};

// One piece of standard input, written once `after_lines` reply lines have been read: the page
// too waits for its "open" before it selects, since overlapping commands run in any order.
struct Step {
  std::string input;
  std::size_t after_lines = 0;
};

// The program under test: yanhai-cli of this build, or another build of it that
// YANHAI_CLI_UNDER_TEST names (the Windows one under Wine).
const char* cli_program() {
  const char* other = std::getenv("YANHAI_CLI_UNDER_TEST");
  return other != nullptr && *other != '\0' ? other : YANHAI_CLI;
}

// Runs yanhai-cli with `args` in `cwd`, feeding the steps to its standard input while reading
// its output (both at once, so that neither pipe can fill up and stall the other).
CliRun run_cli(const std::vector<std::string>& args, std::vector<Step> steps,
               const std::filesystem::path& cwd) {
  int in_pipe[2], out_pipe[2];
  EXPECT_EQ(pipe(in_pipe), 0);
  EXPECT_EQ(pipe(out_pipe), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> argv_text = {cli_program()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, cli_program(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  close(out_pipe[1]);

  std::string out;
  std::size_t step = 0, written = 0;
  int to_child = in_pipe[1];
  const auto lines = [&out] {
    return static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
  };
  for (;;) {
    while (to_child >= 0 && step < steps.size() && written == steps[step].input.size()) {
      ++step;  // skips empty steps too
      written = 0;
    }
    if (to_child >= 0 && step == steps.size()) {
      close(to_child);
      to_child = -1;
    }
    const bool may_write = to_child >= 0 && lines() >= steps[step].after_lines;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {to_child, POLLOUT, 0}};
    poll(fds, may_write ? 2 : 1, -1);
    if (may_write && (fds[1].revents & (POLLOUT | POLLERR))) {
      const std::string& input = steps[step].input;
      const auto n = write(to_child, input.data() + written, input.size() - written);
      if (n <= 0) {
        close(to_child);
        to_child = -1;
      } else {
        written += static_cast<std::size_t>(n);
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buffer[65536];
      const auto n = read(out_pipe[0], buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (to_child >= 0) close(to_child);
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::vector<json> reply_lines(const std::string& out) {
  std::vector<json> replies;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) replies.push_back(json::parse(line));
  return replies;
}

class Cli : public testing::Test {
 protected:
  test::TempDir dir_;
};

TEST_F(Cli, InvokeAnswersEveryLineAndGoesOnAfterBadInput) {
  const std::string open =
      R"({"cmd":"plugin:sqlite|open","callback":1,"error":2,"path":"./dict.db"})"
      "\n";
  const std::string rest =
      "garbage\n"
      "{\"cmd\":\"greet\",\0\"callback\":3}\n"s
      R"({"cmd":"greet","callback":5,"error":6,"name":99999999999999999999999999})"
      "\n" +
      std::string(50000, '[') + "\n" +
      R"({"cmd":"greet","callback":7,"error":8,"name":"一"})"
      "\r\n"
      R"({"cmd":"plugin:sqlite|select","callback":9,"error":10,"path":"./dict.db",)"
      R"("sql":"select ? as a","values":[1]})"
      "\n";
  const CliRun run = run_cli({"invoke"}, {{open}, {rest, 1}}, dir_.path());
  EXPECT_EQ(run.status, 0);
  std::map<std::string, json> replies;  // by id text; the null ids in input order
  int unaddressed = 0;
  for (const auto& reply : reply_lines(run.out)) {
    if (reply["id"].is_null()) {
      ++unaddressed;
      EXPECT_EQ(reply["ok"], false);
      EXPECT_TRUE(reply["payload"].get<std::string>().starts_with("invalid message: "));
    } else {
      replies[reply["id"].dump()] = reply;
    }
  }
  EXPECT_EQ(unaddressed, 3);  // garbage, the NUL line, the unclosed nesting
  EXPECT_EQ(replies.size(), 4u);
  EXPECT_EQ(replies["1"]["payload"], nullptr);
  EXPECT_EQ(replies["6"]["payload"],
            "invalid args `name` for command `greet`: expected a string, found a floating-point "
            "number");
  EXPECT_NE(replies["7"]["payload"].get<std::string>().find("一"), std::string::npos);
  EXPECT_EQ(replies["9"]["payload"], json::parse(R"([{"a":1}])"));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "dict.db"));  // paths resolve against cwd
}

// The page's database may live in a folder whose name has Chinese characters and spaces.
TEST_F(Cli, InvokeOpensADatabaseUnderAChineseNameWithSpaces) {
  const std::filesystem::path folder = dir_.path() / "青简 文典 资料";
  std::filesystem::create_directory(folder);
  const std::string path = "./青简 文典 资料/dict.db";
  const auto line = [&path](int id, const char* cmd, json args) {
    args["cmd"] = std::string("plugin:sqlite|") + cmd;
    args["callback"] = id;
    args["error"] = id + 1;
    args["path"] = path;
    return args.dump() + "\n";
  };
  const std::string open = line(1, "open", json::object());
  const std::string write =
      line(3, "execute", {{"sql", "create table t(w text); insert into t values ('文 典')"}});
  const std::string read =
      line(5, "select", {{"sql", "select w from t"}, {"values", json::array()}});
  const CliRun run = run_cli({"invoke"}, {{open}, {write, 1}, {read, 2}}, dir_.path());
  EXPECT_EQ(run.status, 0);
  const auto replies = reply_lines(run.out);
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0], json::parse(R"({"id":1,"ok":true,"payload":null})"));
  EXPECT_EQ(replies[1], json::parse(R"({"id":3,"ok":true,"payload":null})"));
  EXPECT_EQ(replies[2], json::parse(R"({"id":5,"ok":true,"payload":[{"w":"文 典"}]})"));
  // The file is where the name says, not under a mangled one.
  EXPECT_TRUE(std::filesystem::exists(folder / "dict.db"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(Cli, InvokeWaitsForRunningCommandsAtEndOfInput) {
  const std::string open =
      R"({"cmd":"plugin:sqlite|open","callback":1,"error":2,"path":":memory:"})"
      "\n";
  const std::string select =
      R"({"cmd":"plugin:sqlite|select","callback":3,"error":4,"path":":memory:",)"
      R"("sql":"with recursive c(x) as (select 1 union all select x + 1 from c where x < 300000) )"
      R"(select count(*) as n from c","values":[]})";  // no final newline either
  const CliRun run = run_cli({"invoke"}, {{open}, {select, 1}}, dir_.path());
  EXPECT_EQ(run.status, 0);
  const auto replies = reply_lines(run.out);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[1], json::parse(R"({"id":3,"ok":true,"payload":[{"n":300000}]})"));
}

TEST_F(Cli, InvokeWithNoInputExitsCleanly) {
  const CliRun run = run_cli({"invoke"}, {}, dir_.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

// get prints the status, the headers, an empty line and the body exactly as served.
TEST_F(Cli, GetAnswersAsTheWindowDoes) {
  const auto index = embedded_page_assets().load("/index.html");
  ASSERT_TRUE(index);
  const std::string html_head =
      "200\nContent-Type: text/html\nAccess-Control-Allow-Origin: app://localhost\n\n";
  for (const char* address : {"/", "app://localhost", "/detail/%E4%B8%80?x=1",
                              "app://localhost/home#x", "/reverselookup"}) {
    const CliRun run = run_cli({"get", address}, {}, dir_.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, html_head + *index) << address;
  }
  for (const auto key : embedded_page_assets().keys()) {
    if (!key.ends_with(".js")) continue;
    const CliRun run = run_cli({"get", std::string(key)}, {}, dir_.path());
    EXPECT_EQ(run.out,
              "200\nContent-Type: text/javascript\nAccess-Control-Allow-Origin: "
              "app://localhost\n\n" +
                  *embedded_page_assets().load(key))
        << key;
  }
}

TEST_F(Cli, WrongUsageExitsWithStatusTwo) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{}, {"get"}, {"serve"}, {"invoke", "x"}}) {
    EXPECT_EQ(run_cli(args, {}, dir_.path()).status, 2);
  }
}

}  // namespace
}  // namespace yanhai
