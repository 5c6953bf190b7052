// What the window shells share and no toolkit touches: version parsing, the start-up context and
// the address policy.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "shell/common/AddressPolicy.h"
#include "shell/common/AppConfig.h"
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

}  // namespace
}  // namespace yanhai
