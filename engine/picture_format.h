// What a picture file is, read from its own bytes before anything is decoded:
// the format from its signature (never its name), the size from its header,
// and whether its structure is whole. The game ships PNG and JPEG only; a
// decoder for anything else is a way in for a damaged or hostile file.
#pragma once

#include <string>

namespace eng {

enum class PictureFormat { Png, Jpeg };

struct PictureHeader {
  PictureFormat format = PictureFormat::Png;
  int width = 0;
  int height = 0;
};

// Fills `header` from a PNG's IHDR or a JPEG's frame header. False, with the
// reason in `why`, for any other format, a file cut short, a PNG chunk whose
// checksum is wrong, or a JPEG segment that runs past the end.
bool inspectPicture(const std::string& data, PictureHeader& header, std::string* why);

}  // namespace eng
