#pragma once
// Draws every canvas after the cameras: world and camera canvases first (through their
// camera, depth-tested against the scene), then overlays on top, each group by sorting order
// and then scene order; inside a canvas, elements in hierarchy order (later draws over earlier).
#include <map>
#include <memory>
#include <string>

#include "platform/render/font_atlas.h"
#include "platform/render/ui_batch.h"

namespace platform {

namespace ui {
class Canvas;
}

class CanvasRenderer {
 public:
  CanvasRenderer();
  ~CanvasRenderer();
  // False with the reason when the interface shaders or the font do not load.
  bool init(std::string& error);
  void render(int width, int height);
  int drawCalls() const { return batch_.drawCalls(); }
  int elementsDrawn() const { return elements_; }

 private:
  void drawCanvas(ui::Canvas& canvas, int width, int height);
  FontAtlas& atlasFor(int style);
  UiBatch batch_;
  std::map<int, std::unique_ptr<FontAtlas>> atlases_;
  int elements_ = 0;
};

}  // namespace platform
