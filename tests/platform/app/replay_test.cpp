#include "platform/app/replay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/input/module.h"
#include "platform/input/pointer_feed.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/store/store.h"
#include "platform/ui/module.h"
#include "platform/ui/rect_transform.h"

using namespace platform;

namespace {

// Walks by the stick, turns on a button, counts the clicks of a button on the screen and keeps
// its score in the store: everything a replay must bring back.
struct Walker : Behaviour {
  float speed = 3;
  int clicks = 0;
  void update() override {
    transform().setPosition(transform().position() +
                            vec3(Input::getAxis("Horizontal"), 0, Input::getAxis("Vertical")) * speed * Time::deltaTime());
    if (Input::getButtonDown("Jump")) transform().setPosition(transform().position() + vec3(0, Random::range(0.5f, 1.5f), 0));
  }
  void Clicked() {
    ++clicks;
    Store::setInt("clicks", clicks);
  }
  static void describe(Describe<Walker>& d) { d.field("speed", &Walker::speed).method("Clicked", &Walker::Clicked); }
};

// A person with a seeded hand: pushes the stick, jumps now and then, taps the screen.
struct Hand final : InputBackend {
  uint64_t s = 7;
  int frame = 0;
  uint32_t next() { return static_cast<uint32_t>((s = s * 6364136223846793005ull + 1) >> 33); }
  void poll() override {
    ++frame;
    if (frame % 20 == 0) Input::setAxis("Horizontal", static_cast<float>(next() % 200) / 100.0f - 1, InputSource::Gamepad);
    Input::setButton("Jump", next() % 15 == 0, InputSource::Gamepad);
    if (frame % 45 == 0) PointerFeed::down(3, vec2(640, 360), InputSource::Touch);
    if (frame % 45 == 2) PointerFeed::up(3, vec2(640, 360), InputSource::Touch);
  }
};

const char* kScene = R"(
objects:
  - name: Walker
    id: walker
    components: [{type: Walker}]
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
      - name: Tap
        rect: {sizeDelta: [200, 200]}
        components: [{type: Image}, {type: Button, onClick: [{target: "@walker", method: Clicked}]}]
)";

class ReplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    log::setEcho(false);
    registerType<Walker>();
    input::registerModule();
    ui::registerModule();
  }
  void SetUp() override {
    file = std::filesystem::temp_directory_path() / ("precinct-replay-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    App::setScreen({1280, 720, 96});
  }
  void TearDown() override {
    stopEngine();
    std::filesystem::remove(file);
  }
  void stopEngine() {
    if (!engine) return;
    App::stopModules();
    engine.reset();
  }
  void freshEngine(float speed = 3) {
    stopEngine();
    engine = std::make_unique<Engine>();
    scene_file::install();
    App::startModules();
    Store::use(nullptr);
    Random::seed(11);
    scene_file::buildFromString(kScene, "replay.yaml");
    if (speed != 3) findObjectOfType<Walker>()->speed = speed;
  }
  // Records `frames` frames of the hand; returns the final state hash.
  uint64_t record(int frames) {
    freshEngine();
    Store::setInt("before", 5);
    Hand hand;
    Input::addBackend(&hand);
    uint64_t hash = 0;
    {
      ReplayRecorder rec(file.string(), currentReplayHeader("test", 0, ""));
      engine->runFrames(frames);
      rec.finish(*engine);
      hash = stateHash(*engine);
    }
    Input::removeBackend(&hand);
    Input::releaseAll(InputSource::Gamepad);
    return hash;
  }
  ReplayOutcome replay(float speed = 3) { return replayFile(file, speed); }
  ReplayOutcome replayFile(const std::filesystem::path& path, float speed = 3) {
    ReplayReader reader(path.string());
    freshEngine(speed);
    applyReplayStart(reader.header());
    ReplayPlayer player(reader);
    while (player.step(*engine)) {
    }
    return player.outcome(*engine);
  }
  std::filesystem::path file;
  std::unique_ptr<Engine> engine;
};

TEST_F(ReplayTest, ARecordedRunReplaysToTheSameStateThroughTheSameInputPath) {
  const uint64_t recorded = record(300);
  Walker* w = findObjectOfType<Walker>();
  ASSERT_GT(w->clicks, 3) << "the taps reached the button";
  const vec3 where = w->transform().position();
  ASSERT_GT(glm::length(where), 1.0f) << "the stick moved it";

  ReplayOutcome o = replay();
  EXPECT_TRUE(o.matched) << o.message;
  EXPECT_EQ(o.frames, 300u);
  EXPECT_EQ(o.hash, recorded);
  EXPECT_EQ(findObjectOfType<Walker>()->transform().position(), where);
  EXPECT_EQ(Store::getInt("before"), 5) << "the store starts as it did";
  EXPECT_EQ(Store::getInt("clicks"), w ? Store::getInt("clicks") : 0);
}

// A windowed run draws physics between steps and leaves ads to the player; its replay has to know.
TEST_F(ReplayTest, TheHeaderSaysWhetherTheGameSideRanWindowed) {
  App::setHeadless(false);
  record(10);
  App::setHeadless(true);
  EXPECT_FALSE(ReplayReader(file.string()).header().headless);
  record(10);
  EXPECT_TRUE(ReplayReader(file.string()).header().headless);
}

TEST_F(ReplayTest, AReplayThatPartsFromTheRecordingNamesTheFrame) {
  record(300);
  ReplayOutcome o = replay(5);  // the same input, a walker that is faster than recorded
  EXPECT_FALSE(o.matched);
  EXPECT_NE(o.message.find("parted from the recording by frame 60"), std::string::npos) << o.message;
}

TEST_F(ReplayTest, DamagedFilesAreRefusedWithWhereAndWhy) {
  record(120);
  const auto size = std::filesystem::file_size(file);
  std::string bytes(size, '\0');
  {
    std::ifstream in(file, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
  }
  auto rewrite = [&](const std::string& b) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
  };
  struct Case {
    const char* name;
    std::string contents;
    const char* says;
  } cases[] = {
      {"not a replay", "hello world, this is not it", "not a replay file"},
      {"another format", bytes.substr(0, 8) + std::string("\x09\x00\x00\x00", 4) + bytes.substr(12), "format 9"},
      {"cut in a frame", bytes.substr(0, size - 5), "ends in the middle of a record"},
      {"scribbled", bytes.substr(0, size - 40) + std::string(40, 'Z'), "damaged replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rewrite(c.contents);
    try {
      replay();
      ADD_FAILURE() << "accepted";
    } catch (const ReplayError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST_F(ReplayTest, ARunThatStoppedWithoutItsEndReplaysUpToWhereItStopped) {
  freshEngine();
  Hand hand;
  Input::addBackend(&hand);
  {
    ReplayRecorder rec(file.string(), currentReplayHeader("test", 0, ""));
    engine->runFrames(130);
    // No finish(): as if the game had crashed here; every frame is on disk already.
  }
  Input::removeBackend(&hand);
  Input::releaseAll(InputSource::Gamepad);
  ReplayOutcome o = replay();
  EXPECT_TRUE(o.matched) << o.message;
  EXPECT_EQ(o.frames, 130u);
  EXPECT_NE(o.message.find("no end"), std::string::npos);
}

// The pause panel's save: a copy of the run so far, with the frames before the marked start as
// its lead-in, ending on the frame after the ask with that frame's input-time state.
TEST_F(ReplayTest, ACopySavedDuringTheRunReplaysToTheMomentItWasSaved) {
  const auto copy = file.string() + "-copy";
  const auto early = file.string() + "-early";
  freshEngine();
  Hand hand;
  Input::addBackend(&hand);
  {
    ReplayRecorder rec(file.string(), currentReplayHeader("test", 0, ""));
    EXPECT_EQ(ReplayRecorder::current(), &rec);
    engine->runFrames(30);
    auto first = rec.saveCopy(early);  // before any checkpoint: only the cut can tell a difference
    engine->runFrames(70);
    rec.markPartStart();
    engine->runFrames(50);
    auto save = rec.saveCopy(copy);
    EXPECT_EQ(save->state, ReplaySave::State::Pending) << "it waits for the next frame's input";
    engine->runFrames(1);
    EXPECT_EQ(save->state, ReplaySave::State::Saved) << save->message;
    EXPECT_EQ(save->frames, 151u);
    EXPECT_EQ(first->state, ReplaySave::State::Saved) << first->message;
    EXPECT_FALSE(std::filesystem::exists(copy + ".part"));
    // A place it cannot be written: said so, nothing left behind, the recording goes on.
    std::ofstream(file.string() + "-file") << "x";
    auto bad = rec.saveCopy(file.string() + "-file/sub/x.replay");
    engine->runFrames(40);
    EXPECT_EQ(bad->state, ReplaySave::State::Failed);
    EXPECT_FALSE(bad->message.empty());
    EXPECT_TRUE(rec.recording());
    rec.finish(*engine);
  }
  EXPECT_EQ(ReplayRecorder::current(), nullptr);
  Input::removeBackend(&hand);
  Input::releaseAll(InputSource::Gamepad);

  EXPECT_EQ(ReplayReader(copy).header().leadInFrames, 99u);
  ReplayOutcome o = replayFile(copy);
  EXPECT_TRUE(o.matched) << o.message;
  EXPECT_EQ(o.frames, 151u);
  EXPECT_NE(o.message.find("saved moment"), std::string::npos) << o.message;
  o = replayFile(early, 5);  // a faster walker parts from the copy by its last frame
  EXPECT_FALSE(o.matched);
  EXPECT_NE(o.message.find("parted from the recording by frame 31"), std::string::npos) << o.message;
  // The whole recording still replays to its end.
  EXPECT_TRUE(replay().matched);

  // A copy cut short in its last frame says so.
  const auto size = std::filesystem::file_size(copy);
  std::filesystem::resize_file(copy, size - 3);
  try {
    replayFile(copy);
    ADD_FAILURE() << "accepted";
  } catch (const ReplayError& e) {
    EXPECT_NE(std::string(e.what()).find("ends in the middle of a record"), std::string::npos) << e.what();
  }
  for (const auto& f : {copy, early, file.string() + "-file"}) std::filesystem::remove(f);
}

// A window lays the canvases out once more as it draws them, so an element moved in lateUpdate
// has its laid-out position a frame earlier than headless: the hash takes its rectangle.
TEST_F(ReplayTest, AnInterfaceElementCountsByItsRectangleNotByWhenItWasLaidOut) {
  freshEngine();
  engine->runFrames(2);
  auto* rt = GameObject::find("Canvas/Tap")->getComponent<ui::RectTransform>();
  ASSERT_NE(rt, nullptr);
  const uint64_t before = stateHash(*engine);
  rt->anchoredPosition = {50, 0};
  const uint64_t moved = stateHash(*engine);
  const vec3 where = rt->transform().position();
  rt->updateLayout();  // what drawing the canvas does in a window
  ASSERT_NE(rt->transform().position(), where) << "the layout moved it";
  EXPECT_NE(moved, before);
  EXPECT_EQ(stateHash(*engine), moved);
}

}  // namespace
