#pragma once
// A line or block of text drawn in the element's rectangle (DejaVu Sans, `fontSize` in canvas
// units), placed by `alignment`; "\n" breaks lines.
#include <span>
#include <string>

#include "platform/ui/graphic.h"

namespace platform::ui {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
inline std::span<const EnumName> enumNames(TextAnchor) {
  static const EnumName names[] = {{"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
                                   {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                                   {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8}};
  return names;
}
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
inline std::span<const EnumName> enumNames(FontStyle) {
  static const EnumName names[] = {{"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3}};
  return names;
}

class Text final : public Graphic {
 public:
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1;

  Text() { raycastTarget = false; }  // labels let the pointer through to the button under them

  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }

  static void describe(Describe<Text>& d);

 private:
  std::string text_;
};

}  // namespace platform::ui
