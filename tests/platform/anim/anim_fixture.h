/*
 * Gives the animation tests a skeleton, motions and a state machine simple enough for expected
 * angles to be worked out by hand. SetUp writes the texts to a folder of the test's own, points
 * AnimLibrary at it and adds an AnimationSystem to the engine; TearDown then undoes this. File
 * names, texts and tests are tied together by the name tiny and by the bone, clip and state names,
 * so a rename has to be carried through all of them.
 */
#pragma once
// A small rig, clip set and graph written to a temporary anims folder, so the tests run the real
// file loading. The rig stands at the origin facing +Z:
//   Hips (0, 1, 0) ── Spine (+0.5 up) ── Arm (0.5 right, 0.5 up) ── Forearm (1 down) ── Hand (1 down)
//        │                   └────────── Head (1 up)
//        └── Leg (0.5 down)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/anim/anim_data.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/module.h"
#include "platform/core/game_object.h"
#include "tests/support/engine_test.h"

namespace anim_test {

// Positions are offsets from the parent bone: Arm stands at height 1 + 0.5 + 0.5 = 2, which puts
// Forearm at 1 and Hand at 0.
inline const char* kRig = R"(
parts: {cloth: [0.2, 0.3, 0.8]}
bones:
  - {name: Hips, position: [0, 1, 0], limbs: [{mesh: Box, size: [0.3, 0.2, 0.2], part: cloth}]}
  - {name: Spine, parent: Hips, position: [0, 0.5, 0]}
  - {name: Arm, parent: Spine, position: [0.5, 0.5, 0]}
  - {name: Forearm, parent: Arm, position: [0, -1, 0]}
  - {name: Hand, parent: Forearm, position: [0, -1, 0]}
  - {name: Head, parent: Spine, position: [0, 1, 0]}
  - {name: Leg, parent: Hips, position: [0, -0.5, 0]}
ik:
  RightHand: {bones: [Arm, Forearm, Hand], hint: [0, 0, -1]}
lookAt: {bone: Head, maxAngle: 80}
)";

// walk, run and aim hold one key per bone, so a bone has the same angle whenever a test looks and
// a blend has an exact answer: Leg at 0 in idle and -20 in walk gives -10 half way. The tests
// compare against these angles, so both have to change together.
inline const std::pair<const char*, const char*> kClips[] = {
    {"swing", "rig: tiny\nlength: 1\nwrapMode: Loop\nbones:\n  Leg: [{t: 0, rot: [0, 0, 0]}, {t: 0.5, rot: [90, 0, 0]}]\n"},
    {"idle", "rig: tiny\nlength: 1\nwrapMode: Loop\nbones:\n  Leg: [{t: 0, rot: [0, 0, 0]}]\n  Arm: [{t: 0, rot: [0, 0, 0]}]\n"},
    {"walk", "rig: tiny\nlength: 2\nwrapMode: Loop\nbones:\n  Leg: [{t: 0, rot: [-20, 0, 0]}]\n"},
    {"run", "rig: tiny\nlength: 1\nwrapMode: Loop\nbones:\n  Leg: [{t: 0, rot: [-40, 0, 0]}]\n  Arm: [{t: 0, rot: [30, 0, 0]}]\n"},
    // Keys a leg too, which an upper-body mask keeps out.
    {"aim", "rig: tiny\nlength: 1\nwrapMode: Loop\nbones:\n  Arm: [{t: 0, rot: [-90, 0, 0]}]\n  Spine: [{t: 0, rot: [0, 20, 0]}]\n"
            "  Leg: [{t: 0, rot: [10, 0, 0]}]\n"},
    {"shot",
     "rig: tiny\nlength: 0.5\nwrapMode: Once\nevents: [{time: 0.25, method: Bang, argument: '2'}]\nbones:\n"
     "  Arm: [{t: 0, rot: [-45, 0, 0]}]\n  Hips: [{t: 0, pos: [0, 0, 0]}, {t: 0.5, pos: [0, -0.5, 0]}]\n"},
    {"quat", "rig: tiny\nlength: 1\nbones:\n  Leg: [{t: 0, rot: [0.3826834, 0, 0, 0.9238795]}]\n"},  // 45° about X
    {"slide", "rig: tiny\nlength: 1\nwrapMode: Loop\nroot: [{t: 0, pos: [0, 0, 0]}, {t: 1, pos: [0, 0, 2]}]\n"},
};

// Only Idle leads to Shot, which lets a test leave Shoot waiting in another state. Dead has no way
// out. Upper starts in Empty, a state without a clip, so the base layer shows through until Armed
// is set.
inline const char* kGraph = R"(
clips: tiny
parameters:
  - {name: speed, kind: Float}
  - {name: Armed, kind: Bool}
  - {name: Gear, kind: Int}
  - {name: Shoot, kind: Trigger}
  - {name: Dead, kind: Bool}
layers:
  - name: Base
    default: Idle
    states:
      - {name: Idle, clip: idle}
      - {name: Moving, blend: {parameter: speed, motions: [{clip: idle, threshold: 0}, {clip: walk, threshold: 2, speed: 2}]}}
      - {name: Fast, clip: run}
      - {name: Shot, clip: shot}
      - {name: Dead, clip: swing}
    transitions:
      - {from: Any, to: Dead, when: Dead, blend: 0}
      - {from: Idle, to: Shot, when: Shoot, blend: 0}
      - {from: Shot, to: Idle, exitTime: 1, blend: 0}
      - {from: Idle, to: Moving, when: "speed > 0.1", blend: 0.25}
      - {from: Moving, to: Idle, when: "speed < 0.1", blend: 0}
      - {from: Moving, to: Fast, when: "Gear == 3", blend: 0}
      - {from: Fast, to: Moving, when: "Gear != 3", blend: 0}
  - name: Upper
    mask: [Spine]
    default: Empty
    states: [{name: Empty}, {name: Aim, clip: aim}]
    transitions:
      - {from: Empty, to: Aim, when: Armed, blend: 0}
      - {from: Aim, to: Empty, when: "!Armed", blend: 0.5}
)";

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  // The unnamed stream closes at the end of this statement, so the text is written out before a
  // loader opens the file.
  std::ofstream(p) << text;
}

// A fresh engine with the anim module and the tiny anims folder as the library's root.
class AnimTest : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    platform::anim::registerModule();
    platform::AnimationSystem::reset();
    engine->addSystem(&system, platform::AnimationSystem::kOrder);
    // The process id keeps test runs going on at the same time out of each other's folders, and
    // the test name does so for tests within one process.
    dir = std::filesystem::temp_directory_path() /
          ("precinct_anim_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that stopped before its TearDown may have left files under the same name.
    std::filesystem::remove_all(dir);
    writeFile(dir / "tiny.rig.yaml", kRig);
    for (auto& [name, text] : kClips) writeFile(dir / "tiny" / (std::string(name) + ".clip.yaml"), text);
    writeFile(dir / "tiny.graph.yaml", kGraph);
    platform::anim::AnimLibrary::setRoot(dir.string());
  }
  // The engine goes down first, while the library still holds its data; the folder goes last.
  void TearDown() override {
    EngineTest::TearDown();
    platform::anim::AnimLibrary::clear();
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir;
  // The engine is handed this object's address, so it must stay alive until the engine is torn
  // down.
  platform::AnimationSystem system;
};

}  // namespace anim_test
