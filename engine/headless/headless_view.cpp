// Backend: the headless view, an off-screen software renderer. Needs no
// window and no display. Cannot: take input of its own; a script drives it.
#include "engine/renderer.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/view.h"

namespace eng {

namespace {
class HeadlessView : public View {
 public:
  explicit HeadlessView(Size frame)
      : View(frame, createOffscreenRenderer(static_cast<int>(frame.width),
                                            static_cast<int>(frame.height))) {}
  bool isHeadless() const override { return true; }
};
}  // namespace

View* View::createHeadless(Size frame) { return keep(std::make_unique<HeadlessView>(frame)); }

}  // namespace eng
