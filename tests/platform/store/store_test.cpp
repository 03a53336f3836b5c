// The typed rules of the store, the same for the file-backed and the in-memory backend.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/core/log.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "temp_dir.h"

using namespace platform;
using precinct_test::TempDir;

namespace {

// One way to build a store. The factory gets the fixture's directory so that a file-backed store
// can put its file there; a store without a file ignores it.
struct Backend {
  const char* name;
  std::function<std::unique_ptr<KeyValueStore>(const TempDir&)> make;
};

class StoreRules : public ::testing::TestWithParam<Backend> {
 protected:
  // Installs a newly made backend before each test, so no key written by one test is seen by the
  // next.
  void SetUp() override {
    log::setEcho(false);
    Store::use(GetParam().make(dir));
  }
  // GoogleTest calls this before the fixture's members are destroyed, so the backend is
  // uninstalled while its directory still exists.
  void TearDown() override { Store::use(nullptr); }
  TempDir dir;
};

TEST_P(StoreRules, MissingKeysReadAsTheirDefaults) {
  EXPECT_EQ(Store::getInt("Coins"), 0);
  EXPECT_EQ(Store::getString("DAILY_BONUS_LAST_TIME_"), "");
  EXPECT_EQ(Store::getFloat("MusicVolume"), 0.0f);
  EXPECT_EQ(Store::getInt("RATING_RESPONSE", 2), 2);
  EXPECT_EQ(Store::getFloat("SoundVolume", 0.4f), 0.4f);
  EXPECT_EQ(Store::getString("x", "fallback"), "fallback");
  EXPECT_FALSE(Store::hasKey("Coins"));
}

// A read of the wrong type converts nothing: the int -1500 read as a float gives the caller's 7.5,
// not -1500.0.
TEST_P(StoreRules, EachTypeReadsBackAndOtherTypesReadAsTheDefault) {
  Store::setInt("i", -1500);
  Store::setFloat("f", 0.4f);
  // The text is a whole number on purpose: getInt must still give 7 instead of parsing it.
  Store::setString("s", "-8584975396854775808");
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    const char* asString;
  } cases[] = {
      {"i", -1500, 7.5f, "dflt"},
      {"f", 7, 0.4f, "dflt"},
      {"s", 7, 7.5f, "-8584975396854775808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(Store::hasKey(c.key));
    EXPECT_EQ(Store::getInt(c.key, 7), c.asInt);
    EXPECT_EQ(Store::getFloat(c.key, 7.5f), c.asFloat);
    EXPECT_EQ(Store::getString(c.key, "dflt"), c.asString);
  }
}

// A key holds one value of one type, so after the string write the int 3 is gone and not kept
// beside it.
TEST_P(StoreRules, AWriteReplacesTheValueAndItsType) {
  Store::setInt("k", 3);
  Store::setString("k", "three");
  EXPECT_EQ(Store::getInt("k", -1), -1);
  EXPECT_EQ(Store::getString("k"), "three");
  Store::setInt("k", 4);
  EXPECT_EQ(Store::getInt("k"), 4);
  EXPECT_EQ(Store::getString("k", "none"), "none");
}

// All keys are written before the first is read, so two keys sharing an entry would show: if
// "coins" landed on "Coins", the first read would give 2 or more instead of 1.
TEST_P(StoreRules, KeysAreCaseSensitiveAndTakenAsData) {
  const char* keys[] = {"Coins", "coins", "COINS", "", "x'); DROP TABLE progress; --", "UnlockedLevels_-1", "ключ ★"};
  int n = 0;
  for (const char* k : keys) Store::setInt(k, ++n);
  n = 0;
  for (const char* k : keys) EXPECT_EQ(Store::getInt(k), ++n) << k;
}

// Deleting a key that was never written does nothing, and the store takes new writes after being
// emptied.
TEST_P(StoreRules, DeleteAndDeleteAll) {
  Store::setInt("a", 1);
  Store::setString("b", "two");
  Store::deleteKey("a");
  Store::deleteKey("never-written");
  EXPECT_FALSE(Store::hasKey("a"));
  EXPECT_EQ(Store::getInt("a", 9), 9);
  EXPECT_TRUE(Store::hasKey("b"));
  Store::deleteAll();
  EXPECT_FALSE(Store::hasKey("b"));
  Store::setInt("a", 5);
  EXPECT_EQ(Store::getInt("a"), 5);
}

// Comparisons are exact. The smallest denormal would be lost if flushed to zero, and a third would
// change if stored as a short decimal.
TEST_P(StoreRules, ExtremeValuesReadBackExactly) {
  Store::setInt("min", std::numeric_limits<int>::min());
  Store::setInt("max", std::numeric_limits<int>::max());
  Store::setFloat("tiny", std::numeric_limits<float>::denorm_min());
  Store::setFloat("third", 1.0f / 3.0f);
  Store::setString("long", std::string(100000, 'x'));
  EXPECT_EQ(Store::getInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(Store::getInt("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(Store::getFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(Store::getFloat("third"), 1.0f / 3.0f);
  EXPECT_EQ(Store::getString("long").size(), 100000u);
}

// Runs every rule once per backend. The last lambda turns the backend's name into the test's
// suffix, as in DeleteAndDeleteAll/memory.
INSTANTIATE_TEST_SUITE_P(
    Backends, StoreRules,
    ::testing::Values(Backend{"memory", [](const TempDir&) { return std::make_unique<MemoryStore>(); }},
                      Backend{"sqlite",
                              [](const TempDir& d) { return std::make_unique<SqliteStore>(d.file("progress.db")); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
