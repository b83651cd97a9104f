// Pictures decoded and encoded with libpng and libjpeg themselves: the game
// reads only PNG and JPEG, and a general image library would load a dozen
// codec libraries at every start for formats it refuses anyway.
#pragma once

#include <string>

#include "engine/picture_format.h"
#include "engine/sdl_handles.h"

namespace eng {

// Decodes `data`, already passed through inspectPicture into `header`, to an
// RGBA32 surface of the header's size. Null, with the reason in `why`, when
// the data do not decode or decode to another size. Prints nothing: the
// caller gives the one warning.
SurfacePtr decodePicture(const std::string& data, const PictureHeader& header, std::string* why);

// `surface` (any format SDL converts) as an 8-bit RGBA PNG, appended to `png`.
// False, with the reason in `why`, if it cannot be encoded.
bool encodePng(SDL_Surface* surface, std::string& png, std::string* why);

}  // namespace eng
