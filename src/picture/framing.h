#pragma once

#include "picture/grey_picture.h"
#include "picture/halftone.h"
#include "picture/resample.h"

namespace tavrik {

// How a picture of another shape is brought to the display's 84 x 48 dots.
enum class Framing {
    Fit,     // the whole picture, its shape kept, centred; one no larger than the display in whole squares of dots
    Fill,    // its shape kept, covering the display, the overhang cut off evenly
    Stretch  // its shape given up, width and height each to the display's
};

inline constexpr int kMinZoomPercent = 10;
inline constexpr int kMaxZoomPercent = 1600;
inline constexpr int kMaxOffsetDots = 2000;
inline constexpr int kMaxTone = 100;  // brightness and contrast, either way

// Everything `tavrik-cli prepare` and the preparation window let a user
// choose, each at prepare's default.
struct PrepareChoices {
    Framing Frame = Framing::Fit;
    int ZoomPercent = 100;     // of the framed size, about the display's centre
    int OffsetX = 0;           // dots the picture is moved right
    int OffsetY = 0;           // and down
    int Rotation = 0;          // degrees clockwise: 0, 90, 180 or 270, before framing
    bool Mirror = false;       // left and right swapped, after the rotation
    int Brightness = 0;        // -100 (black) to 100 (white), added to each dot
    int Contrast = 0;          // -100 (flat grey) to 100 (four times as steep)
    bool ThinLines = false;    // a dot takes the darkest of its pixels, not their mean
    bool StretchTones = true;  // the framed picture's dark and light tones (TonesOf) made black and white
    // Neither a dither nor a threshold chosen: PickedMethod decides, at the
    // default threshold.
    bool PickMethod = true;
    HalftoneOptions Halftone;
    BackgroundTone Background = BackgroundTone::White;  // also read: transparent parts are laid on it
    int FrameNumber = 1;                                // the frame or page taken, from 1; read, not framed, here

    bool operator==(const PrepareChoices&) const = default;
};

// The picture framed to the display as `choices` say, as the lightness of
// each dot: the mean of the pixels a dot covers (or with ThinLines the
// darkest of those whose centres it holds, where it holds any), what no
// pixel covers the background, then the tones stretched, then brightness and
// contrast.
DotLightness FramedLightness(const WorkingPicture& picture, const PrepareChoices& choices);

// Where the picture, turned as `choices` say, lies on the display: its top
// left corner in dots and the dots each of its pixels takes.
Placement FramedPlacement(const WorkingPicture& picture, const PrepareChoices& choices);

// How the dots are made: as `choices` say, or with PickMethod the method
// PickedMethod gives for the picture.
HalftoneOptions HalftoneOf(const WorkingPicture& picture, const PrepareChoices& choices);

// `choices` with the method they leave to the picture made explicit: the
// same dots, and the options that say how.
PrepareChoices WithMethodShown(const WorkingPicture& picture, const PrepareChoices& choices);

// FramedLightness, halftoned as HalftoneOf says.
DotBits PreparedDots(const WorkingPicture& picture, const PrepareChoices& choices);

}  // namespace tavrik
