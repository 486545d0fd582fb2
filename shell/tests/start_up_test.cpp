/*
 * Tests the start-up pieces: command-line parsing, building the application context, checking the
 * product configuration, and running work on a thread with a chosen stack size. parseCommandLine
 * returns a variant that holds LaunchOptions, an InfoRequest or a UsageError, read here with
 * std::get. buildAppContext asks a callback whether a resource path is embedded and throws when it
 * is not.
 */
#include <pthread.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/app_context.hpp"
#include "core/command_line.hpp"

namespace zir::shell {
namespace {

TEST(CommandLine, AcceptsOnlyItsOwnOptions) {
  EXPECT_FALSE(std::get<LaunchOptions>(parseCommandLine({})).automation);
  EXPECT_TRUE(std::get<LaunchOptions>(parseCommandLine({"--automation"})).automation);
  EXPECT_EQ(std::get<InfoRequest>(parseCommandLine({"--version"})), InfoRequest::Version);
  // An unrecognised flag gives a UsageError naming it, even when an accepted flag comes before it.
  EXPECT_EQ(std::get<UsageError>(parseCommandLine({"--automation", "--remote-debugging"})).message,
            "unknown argument: --remote-debugging");
}

TEST(AppContext, IsBuiltOnlyWithTheFrontEndEmbedded) {
  std::string asked;
  // The callback answers the embedded-resource lookup, and recording its argument shows which path
  // is asked for.
  const AppContext context = buildAppContext([&](const std::string& path) {
    asked = path;
    return true;
  });
  EXPECT_EQ(asked, "/com/velmarand/genogramme/app/index.html");
  EXPECT_EQ(context.config.startUrl(), "ziridarivo://main/index.html");

  try {
    // A lookup answering false must throw std::runtime_error with "not embedded" in its message.
    // Reaching FAIL means the context was built anyway.
    buildAppContext([](const std::string&) { return false; });
    FAIL() << "built without a front end";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("not embedded"), std::string::npos) << error.what();
  }
}

TEST(AppContext, RefusesASettingThatCannotWork) {
  // Each lambda breaks exactly one setting of a config that passes as shipped, and checkConfig
  // must throw for every one of them.
  const std::function<void(AppConfig&)> breakages[] = {
      [](AppConfig& c) { c.identifier.clear(); },
      [](AppConfig& c) { c.window.width = c.window.minWidth - 1; },
      [](AppConfig& c) { c.window.minHeight = 0; },
      [](AppConfig& c) { c.contentSecurityPolicy = "script-src 'self'"; },
      [](AppConfig& c) { c.resourcePrefix = "/app/"; },
      [](AppConfig& c) { c.dataFolderName = "../elsewhere"; },
      [](AppConfig& c) { c.updater.endpoint = "http://mises-a-jour.nordelys.fr/manifeste.json"; },
      [](AppConfig& c) { c.updater.endpoint = "https://"; },
      [](AppConfig& c) {
        c.updater.publicKey = "RWTsk663mhFb+8fXP+iZdvDcAYOshpgkWuHqsCHsaxg4ppJZtUe9UGKW";
      },
      [](AppConfig& c) { c.updater.publicKey.clear(); },
  };
  EXPECT_NO_THROW(checkConfig(productConfig()));
  for (const auto& breakConfig : breakages) {
    AppConfig config = productConfig();
    breakConfig(config);
    EXPECT_THROW(checkConfig(config), std::runtime_error);
  }
}

TEST(ContextThread, RunsOnAnEightMebibyteStackAndReportsFailures) {
  std::size_t stack = 0;
  const auto ok = runOnThreadWithStack(kContextStackBytes, [&] {
    pthread_attr_t attr;
    // pthread_getattr_np reads the running thread's real stack size, which must be at least 8 <<
    // 20 = 8388608 bytes.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  });
  EXPECT_EQ(ok, std::nullopt);
  EXPECT_GE(stack, std::size_t{8} << 20);

  // An exception escaping the work comes back as its what() text instead of propagating, while
  // normal completion gives nullopt.
  EXPECT_EQ(runOnThreadWithStack(kContextStackBytes,
                                 [] { throw std::runtime_error("catalogue illisible"); }),
            "catalogue illisible");
}

}  // namespace
}  // namespace zir::shell
