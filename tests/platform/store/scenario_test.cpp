// The store's scenario roots and the `store set` command.
#include <gtest/gtest.h>

#include "platform/app/scenario.h"
#include "platform/store/memory_store.h"
#include "platform/store/module.h"
#include "platform/store/store.h"

using namespace platform;

namespace {

// The path and object lookups throw, so a store command that came to depend on the running game
// would fail here and not pass on a made-up value.
class NoRun final : public scenario::Context {
 public:
  void runFrames(int) override {}
  void runSeconds(double) override {}
  Value evaluatePath(std::string_view) override { throw scenario::ScriptError("no paths here"); }
  GameObject& objectAt(std::string_view) override { throw scenario::ScriptError("no objects here"); }
  double parseSeconds(std::string_view) override { return 0; }
  const std::string& dataDir() const override { return dir; }
  std::string dir;
};

class StoreScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    store::registerModule();
    // A new memory store for each test keeps keys from leaking between tests and leaves the disk
    // alone.
    Store::use(std::make_unique<MemoryStore>());
  }
  void TearDown() override { Store::use(nullptr); }
  // The arguments start after the command's name: "store set int Coins 1" arrives as four words.
  void run(const scenario::Args& a) { scenario::findCommand("store")->fn(ctx, a); }
  Value root(const std::string& name, const std::string& key) { return scenario::findRoot(name)->fn(ctx, {key}); }
  NoRun ctx;
};

TEST_F(StoreScenario, SetThenReadEachType) {
  run({"set", "int", "Coins", "-500"});
  run({"set", "float", "MusicVolume", "0.25"});
  // The surrounding quotes are removed, and digits far beyond the range of an int stay text
  // because the type word decides.
  run({"set", "string", "DAILY_BONUS_LAST_TIME_", "\"-8584975396854775808\""});
  // Words after the key are joined again with single spaces; a quoted argument, as below, also has
  // its escaped quotes undone.
  run({"set", "string", "Name", "two", "words"});
  run({"set", "string", "\"Key With Space\"", "\"a \\\"b\\\"\""});
  EXPECT_EQ(Store::getInt("Coins"), -500);
  EXPECT_EQ(Store::getFloat("MusicVolume"), 0.25f);
  EXPECT_EQ(Store::getString("DAILY_BONUS_LAST_TIME_"), "-8584975396854775808");
  EXPECT_EQ(Store::getString("Name"), "two words");
  EXPECT_TRUE(Store::hasKey("Key With Space"));

  EXPECT_EQ(root("store.int", "Coins").number, -500);
  EXPECT_TRUE(root("store.int", "Coins").integral);
  // 0.25 is exact in binary, so the float widened to double compares equal.
  EXPECT_EQ(root("store.float", "MusicVolume").number, 0.25);
  EXPECT_EQ(root("store.string", "Name").text, "two words");
  EXPECT_EQ(root("store.has", "Coins").boolean, true);
  EXPECT_EQ(root("store.has", "Missing").boolean, false);
  EXPECT_EQ(root("store.int", "MusicVolume").number, 0) << "a float read as an integer is the default";
  EXPECT_EQ(root("store.string", "Missing").text, "");
}

TEST_F(StoreScenario, MalformedCommandsAreScriptErrors) {
  // Besides missing or extra words, these cover values that do not fit their type: 99999999999
  // exceeds a 32-bit int and 1e99 exceeds a float.
  const scenario::Args bad[] = {
      {},
      {"set"},
      {"set", "int", "Coins"},
      {"get", "int", "Coins", "1"},
      {"set", "bool", "Coins", "1"},
      {"set", "int", "Coins", "12.5"},
      {"set", "int", "Coins", "99999999999"},
      {"set", "int", "Coins", "1", "2"},
      {"set", "float", "V", "loud"},
      {"set", "float", "V", "nan"},
      {"set", "float", "V", "1e99"},
  };
  for (const auto& a : bad) {
    std::string line;
    for (auto& t : a) line += t + " ";
    EXPECT_THROW(run(a), scenario::ScriptError) << line;
  }
  // A rejected command must leave nothing behind, so the value has to be checked before anything
  // is stored.
  EXPECT_FALSE(Store::hasKey("Coins"));
  EXPECT_FALSE(Store::hasKey("V"));
}

}  // namespace
