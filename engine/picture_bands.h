// Where a picture has anything to draw: bands of rows, each with the columns
// that hold a pixel that is not fully transparent. A renderer that fills pixels
// one by one can send only those parts of a quad and draw the same picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace eng {

// Rows [y0, y1) of the picture, top row 0, draw nothing outside columns [x0, x1).
struct PictureBand {
  int y0, y1, x0, x1;
};

// The bands of an RGBA picture (`pitch` bytes a row) of `bandRows` rows each.
// Each band's columns reach one texel past the pixels of its rows and of the
// rows just above and below, so that smooth sampling at any scale reads only
// clear texels outside it. Bands with nothing are left out; neighbours with
// the same columns are joined. Empty when the bands would save less than
// `minSaving` of the area (the whole picture is drawn then).
std::vector<PictureBand> pictureBands(const uint8_t* rgba, int w, int h, int pitch,
                                      int bandRows = 32, double minSaving = 0.1);

// A corner of a quad: position on the target and place in the picture (0..1,
// v = 0 at the top row).
struct QuadCorner {
  float x, y, u, v;
};
using Quad = std::array<QuadCorner, 4>;

// The parts of `quad` (lower left, lower right, upper right, upper left; any
// parallelogram whose picture edges run along its sides) that show a band of
// a picture of w x h texels, in the same corner order, appended to `out`.
// False, and nothing appended, when the quad is not of that form: draw it whole.
bool trimQuad(const Quad& quad, const std::vector<PictureBand>& bands, int w, int h,
              std::vector<Quad>& out);

}  // namespace eng
