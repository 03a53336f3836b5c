/*
 * Tests how Assets::load treats a content folder on disk: which trees it accepts and the words it
 * stops with. The fixture makes a fresh folder with an empty templates subfolder, a test writes
 * files or links into it, and the text of the load's exception is compared with the expected path
 * and reason. Both tests walk a table of cases and call SetUp again for each, so one case's broken
 * content cannot spoil the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/assets.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class ContentFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so tests here do not share a folder. A repeated SetUp gets the
    // same path back, which lets the case tables build their paths up front.
    dir = fs::path(testing::TempDir()) / ("assets-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    clean();
    fs::create_directories(dir / "templates");
  }
  void TearDown() override { clean(); }
  void clean() {
    Assets::clear();
    std::error_code ec;
    // A test may have taken permissions away, and a folder that cannot be listed cannot be
    // emptied. Each subfolder gets its rights back in the loop body, before the iterator steps
    // down into it. Errors go to ec because the folder may not exist yet.
    fs::permissions(dir, fs::perms::owner_all, ec);
    for (auto& p : fs::recursive_directory_iterator(dir, ec))
      if (p.symlink_status(ec).type() == fs::file_type::directory) fs::permissions(p.path(), fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  void write(const std::string& name, const std::string& text) {
    fs::create_directories((dir / name).parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and a load right after sees the text.
    std::ofstream(dir / name) << text;
  }
  // The error Assets::load stops on, or "(loaded)".
  std::string loadError() {
    try {
      Assets::load(dir.string());
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(loaded)";
  }
  fs::path dir;
};

// Lists that each hold the one before ten times: 10^levels copies from a few lines.
std::string laughs(const std::string& indent, int levels) {
  std::string y = indent + "- &a0 [x, x]\n";
  for (int i = 1; i <= levels; ++i) {
    y += indent + "- &a" + std::to_string(i) + " [";
    for (int k = 0; k < 10; ++k) y += (k ? ", *a" : "*a") + std::to_string(i - 1);
    y += "]\n";
  }
  return y;
}

// The game loads templates and assets.yaml whole at start; an alias that loops or multiplies
// in a component's fields stops it there with the file and line, as it does in a scene file.
TEST_F(ContentFolder, TemplatesAndAssetsLoadWithTheSceneFileAliasBounds) {
  struct Case {
    const char* what;
    const char* file;
    std::string yaml;
    std::string error;
  };
  const Case cases[] = {
      {"a field's alias inside its own node", "templates/loop.yaml",
       "name: Loop\ncomponents:\n  - {type: Wiring, prices: &p [1, *p]}\n",
       "templates/loop.yaml:3:35: alias *p refers back into the node that holds it"},
      {"a field's aliases multiplying", "templates/boom.yaml",
       "name: Boom\ncomponents:\n  - type: Wiring\n    probes:\n" + laughs("      ", 5),
       "templates/boom.yaml:9:49: aliases expand to more than 10000 copies at alias *a3"},
      {"a template in a subfolder", "templates/city/loop.yaml", "name: L\nchildren: &c [{name: In, children: *c}]\n",
       "templates/city/loop.yaml:2:36: alias *c refers back into the node that holds it"},
      {"assets.yaml", "assets.yaml", "sprites: &s {coin: {size: [64, 64]}, more: *s}\n",
       "assets.yaml:1:44: alias *s refers back into the node that holds it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    write(c.file, c.yaml);
    std::string got = loadError();
    // Joining with / just puts the folder before the text, so the search is for full path, line,
    // column and reason together.
    EXPECT_NE(got.find((dir / c.error).string()), std::string::npos) << "got: " << got;
  }

  SetUp();
  // Three levels make 1230 copies, well under the bound.
  write("templates/card.yaml", "name: Card\ncomponents:\n  - type: Wiring\n    probes:\n" + laughs("      ", 3));
  write("templates/city/lamp.yaml", "base: &b {name: Lamp}\nname: Lamp\nchildren: [*b, *b]\n");
  write("templates/empty.yaml", "");
  ASSERT_EQ(loadError(), "(loaded)") << "aliases within the bounds and an empty template load";
  // Templates are found by file name without folder or extension: empty.yaml has no name field to
  // go by.
  ASSERT_NE(Assets::templ("lamp"), nullptr);
  EXPECT_EQ(Assets::templ("lamp")->root()["children"].size(), 2u);
  EXPECT_EQ(Assets::templ("lamp")->file(), (dir / "templates/city/lamp.yaml").string());
  EXPECT_NE(Assets::templ("card"), nullptr);
  EXPECT_NE(Assets::templ("empty"), nullptr);
}

// Start-up stops on content it cannot read; the message names the folder or file, not just
// the system's reason.
TEST_F(ContentFolder, AFolderOrFileThatCannotBeReadIsNamed) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string contentDir;  // empty: `dir`
    std::string error;
  };
  // A path through a link to itself fails as an unreadable folder does, and does so for root too.
  std::vector<Case> cases = {
      {"the content folder", [&] { fs::create_symlink("loop", dir / "loop"); }, (dir / "loop").string(),
       "the content folder " + (dir / "loop").string() + " cannot be read: Too many levels of symbolic links"},
      {"the template folder",
       [&] {
         // The fixture's own folder has to go first, since a link cannot be made where something
         // exists. It is empty, so a plain remove is enough.
         fs::remove(dir / "templates");
         fs::create_symlink("templates", dir / "templates");
       },
       "", "the template folder " + (dir / "templates").string() + " cannot be read: Too many levels of symbolic links"},
      {"a template file", [&] { fs::create_symlink("loop.yaml", dir / "templates" / "loop.yaml"); }, "",
       (dir / "templates" / "loop.yaml").string() + ": cannot be read: Too many levels of symbolic links"},
      {"assets.yaml", [&] { fs::create_symlink("assets.yaml", dir / "assets.yaml"); }, "",
       (dir / "assets.yaml").string() + ": cannot be read: Too many levels of symbolic links"},
      {"assets.yaml that is a folder", [&] { fs::create_directories(dir / "assets.yaml"); }, "",
       (dir / "assets.yaml").string() + ": cannot be read: not a regular file"},
  };
  if (::geteuid() != 0) {  // permissions do not stop root
    cases.push_back({"a template subfolder we may not enter",
                     [&] {
                       write("templates/city/lamp.yaml", "name: Lamp\n");
                       fs::permissions(dir / "templates" / "city", fs::perms::none);
                     },
                     "", "the template folder " + (dir / "templates" / "city").string() + " cannot be read: Permission denied"});
    // Execute without read lets paths through the folder be followed but not its entries be
    // listed.
    cases.push_back({"a content folder we may not list", [&] { fs::permissions(dir, fs::perms::owner_exec); }, "",
                     "the content folder " + dir.string() + " cannot be read: Permission denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.make();
    std::string got;
    try {
      Assets::load(c.contentDir.empty() ? dir.string() : c.contentDir);
      got = "(loaded)";
    } catch (const std::exception& e) {
      got = e.what();
    }
    // The whole text must match, unlike the search in the test above.
    EXPECT_EQ(got, c.error);
  }
}

}  // namespace
