#pragma once

#include "picture/grey_picture.h"
#include "picture/halftone.h"

namespace tavrik {

// The diffusion a photo is dithered with when no method is chosen: of the
// methods, it kept the most of real photos' structure on the display.
inline constexpr Dither kPhotoDither = Dither::Atkinson;

// Whether a picture is drawn rather than photographed: it has a dark and a
// light tone far apart, and nearly all its pixels lie close to one of them,
// where a photo's many tones spread between and around them.
bool LooksLikeDrawing(const GreyPicture& picture);

// How a picture is halftoned when its user chooses no method: a drawing
// against the threshold, so that its edges stay clean, a photo (or a picture
// of one tone) with kPhotoDither, so that its greys show.
Dither PickedMethod(const GreyPicture& picture);

}  // namespace tavrik
