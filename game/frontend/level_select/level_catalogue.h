#pragma once
// How many levels each chapter of the gameplay scene has, read from the content itself: the
// scene's level controller lists its chapters in order, each a ChapterScript whose levelArray
// holds its levels. The level screen offers a card for a level only when that list has it, so
// adding a level to the gameplay scene is all it takes to give it a card.
//
// The gameplay scene's file is read once, without building it (its own lines only: the chapter
// lists live there, the levels' files are not opened).
#include <optional>
#include <string>
#include <vector>

namespace game {

class LevelCatalogue {
 public:
  // The levels of `chapter`, or none when the gameplay scene could not be read (the reason is
  // logged once) or does not know the chapter.
  static std::optional<int> levelCount(int chapter);
  // Reads the counts from this scene file from now on, instead of the build list's gameplay
  // scene (tests, other content).
  static void readFrom(const std::string& sceneFile);

  // Per chapter index, its levels, from a gameplay scene file's text; an empty list with
  // `error` set when it holds no chapter list.
  static std::vector<int> parse(const std::string& text, const std::string& fileName, std::string& error);
};

}  // namespace game
