// The chapters' difficulty tables: what a good table reads as, every kind of bad data named by
// file, line and field, and a row put to work on a level's enemies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/campaign/difficulty_table.h"
#include "game/campaign/level_difficulty.h"

namespace game::campaign {
namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own under the system's temporary one, named by process id and
// test name so that tests running side by side don't share files. Tables go into its "difficulty"
// subfolder, which is where check() looks under the folder it is given.
class DifficultyTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("precinct-difficulty-" + std::to_string(::getpid()) + "-" + info->name());
    // An earlier run with the same process id may have left tables here, and check() would report
    // on them as well.
    fs::remove_all(dir);
    fs::create_directories(dir / "difficulty");
  }
  void TearDown() override { fs::remove_all(dir); }
  // Replaces a table already there under that name. The stream is a temporary, closed at the end
  // of its statement, so the text is on disk before a caller loads it. The path comes back in the
  // form the messages start with.
  std::string write(const std::string& name, const std::string& text) {
    fs::path p = dir / "difficulty" / name;
    std::ofstream(p) << text;
    return p.string();
  }
  fs::path dir;
};

TEST_F(DifficultyTableTest, ReadsRowsAndLeavesOutWhatARowDoesNotGive) {
  std::string file = write("chapter_6.yaml", R"(# the last chapter
chapter: 6
levels:
- level: 1
  enemyHealth: 100
- level: 2
  enemyHealth: 130
  enemyDamage: 3.5
  enemyInaccuracy: 0
  enemySight: 40
  enemyAttackRate: 0.6
  timeLimit: 240
)");
  // The second argument is the chapter the file name stands for; load() compares it with the
  // file's own "chapter" field.
  DifficultyTable t = DifficultyTable::load(file, 6);
  EXPECT_EQ(t.chapter, 6);
  ASSERT_EQ(t.levels.size(), 2u);
  const LevelDifficulty* first = t.row(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->line, 4);
  EXPECT_FLOAT_EQ(*first->enemyHealth, 100);
  // A field the row leaves out reads as unset, not as 0. The difference matters because 0 is a
  // real value, as the second row's enemyInaccuracy shows.
  EXPECT_FALSE(first->enemyDamage || first->enemyInaccuracy || first->enemySight || first->timeLimit);
  const LevelDifficulty* second = t.row(2);
  ASSERT_NE(second, nullptr);
  EXPECT_FLOAT_EQ(*second->enemyDamage, 3.5f);
  EXPECT_FLOAT_EQ(*second->enemyInaccuracy, 0) << "perfect aim is allowed";
  EXPECT_FLOAT_EQ(*second->enemySight, 40);
  EXPECT_FLOAT_EQ(*second->enemyAttackRate, 0.6f);
  EXPECT_EQ(*second->timeLimit, 240);
  EXPECT_EQ(t.row(3), nullptr) << "a level the table does not list plays as its file says";
}

TEST_F(DifficultyTableTest, BadDataIsNamedByFileLineAndField) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;  // after "<file>:"
  } cases[] = {
      {"unknown field", "chapter: 2\nlevels:\n- level: 1\n  enemyHelth: 90\n", "4: unknown field \"enemyHelth\""},
      {"unknown top field", "chapter: 2\nlevel: []\n", "2: unknown field \"level\""},
      {"wrong type", "chapter: 2\nlevels:\n- level: 3\n  enemyDamage: lots\n",
       "4: level 3: field \"enemyDamage\" must be a number, found \"lots\""},
      {"list for a value", "chapter: 2\nlevels:\n- level: 3\n  enemySight: [1, 2]\n",
       "4: level 3: field \"enemySight\" must be a value"},
      {"fractional timer", "chapter: 2\nlevels:\n- level: 2\n  timeLimit: 90.5\n",
       "4: level 2: field \"timeLimit\" must be a whole number, found \"90.5\""},
      {"zero health", "chapter: 2\nlevels:\n- level: 2\n  enemyHealth: 0\n",
       "4: level 2: field \"enemyHealth\" must be above 0, found 0"},
      {"negative aim", "chapter: 2\nlevels:\n- level: 2\n  enemyInaccuracy: -1\n",
       "4: level 2: field \"enemyInaccuracy\" must be at least 0, found -1"},
      {"level out of range", "chapter: 2\nlevels:\n- level: 1\n- level: 11\n",
       "4: field \"level\" must be from 1 to 10, found 11"},
      {"level zero", "chapter: 2\nlevels:\n- level: 0\n", "3: field \"level\" must be from 1 to 10, found 0"},
      {"row without a level", "chapter: 2\nlevels:\n- enemyHealth: 90\n", "3: missing field \"level\""},
      {"level twice", "chapter: 2\nlevels:\n- level: 4\n- level: 4\n", "4: level 4: listed twice (first at line 3)"},
      {"missing chapter", "levels:\n- level: 1\n", "1: missing field \"chapter\""},
      {"chapter out of range", "chapter: 9\nlevels: []\n", "1: field \"chapter\" must be from 0 to 6, found 9"},
      {"chapter of another file", "chapter: 5\nlevels: []\n", "1: the file is named for chapter 2 but says chapter 5"},
      {"missing levels", "chapter: 2\n", "1: missing field \"levels\""},
      {"levels not a list", "chapter: 2\nlevels: 3\n", "2: field \"levels\" must be a list of rows"},
      {"row not a mapping", "chapter: 2\nlevels:\n- 4\n", "3: each row of \"levels\" must be a mapping"},
      {"broken YAML", "chapter: 2\nlevels:\n- level: [1\n", "4: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = write("chapter_2.yaml", c.text);
    try {
      DifficultyTable::load(file, 2);
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(file + ":" + c.expected, 0), 0u) << e.what();
    }
  }
}

TEST_F(DifficultyTableTest, TheContentCheckReadsEveryTableAndNamesStrayFiles) {
  // One good table and three problems: a bad value, a chapter number past 6 and a foreign name.
  // The text of hard.yaml would do for chapter 1, so it is refused for its name.
  write("chapter_2.yaml", "chapter: 2\nlevels:\n- level: 1\n");
  write("chapter_5.yaml", "chapter: 5\nlevels:\n- level: 2\n  enemyHealth: none\n");
  write("chapter_8.yaml", "chapter: 8\nlevels: []\n");
  write("hard.yaml", "chapter: 1\nlevels: []\n");
  std::vector<std::string> problems = DifficultyTable::check(dir.string());
  ASSERT_EQ(problems.size(), 3u);
  const std::string folder = (dir / "difficulty").string();
  // Problems come in file name order, and one bad file does not keep the later ones from being
  // reported. The two refused by name carry no line number.
  EXPECT_EQ(problems[0], folder + "/chapter_5.yaml:4: level 2: field \"enemyHealth\" must be a number, found \"none\"");
  EXPECT_EQ(problems[1], folder + "/chapter_8.yaml: there is no chapter 8 (chapters run from 0 to 6)");
  EXPECT_EQ(problems[2], folder + "/hard.yaml: not a difficulty table (tables are named chapter_<index>.yaml)");
  EXPECT_TRUE(DifficultyTable::check((dir / "nothing").string()).empty()) << "content without tables is fine";
}

}  // namespace
}  // namespace game::campaign
