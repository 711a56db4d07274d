#pragma once

// prepare's options by name and the words their choices take: the declaration
// of the command line is made of them, and the choices are read from parsed
// arguments and written back as a command line by the same names.

#include <string_view>

namespace tavrik::prepare_words {

inline constexpr std::string_view kFraming[] = {"--fit", "--fill", "--stretch"};
inline constexpr std::string_view kThreshold[] = {"--threshold"};
inline constexpr std::string_view kDither[] = {"--dither"};
// In the order of Dither's values after None, which --dither does not take.
inline constexpr std::string_view kNoDither = "none";
inline constexpr std::string_view kDithers[] = {"floyd-steinberg", "atkinson", "ordered"};
inline constexpr std::string_view kInvert[] = {"--invert"};
inline constexpr std::string_view kZoom[] = {"--zoom"};
inline constexpr std::string_view kOffsetX[] = {"--offset-x"};
inline constexpr std::string_view kOffsetY[] = {"--offset-y"};
inline constexpr std::string_view kRotate[] = {"--rotate"};
inline constexpr std::string_view kRotations[] = {"90", "180", "270"};
inline constexpr std::string_view kMirror[] = {"--mirror"};
inline constexpr std::string_view kBrightness[] = {"--brightness"};
inline constexpr std::string_view kContrast[] = {"--contrast"};
inline constexpr std::string_view kThinLines[] = {"--thin-lines"};
inline constexpr std::string_view kKeepTones[] = {"--keep-tones"};
inline constexpr std::string_view kBackground[] = {"--background"};
// In the order of BackgroundTone's values.
inline constexpr std::string_view kBackgrounds[] = {"white", "black"};
inline constexpr std::string_view kFrame[] = {"--frame"};
inline constexpr std::string_view kFrames[] = {"--frames"};

}  // namespace tavrik::prepare_words
