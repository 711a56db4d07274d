/*
 * Turns the parsed options of the prepare command into PrepareChoices, and such choices back into
 * words for a command line. ChoicesOf reads the arguments, with the defaults of PrepareChoices for
 * what was not given; PrepareOptions writes only what differs from those defaults. Both take the
 * option names from prepare_words, so reading and writing use the same words. PrepareCommandLine
 * quotes the result for a shell, and PickedMethodWords explains a method that was picked from the
 * picture.
 */
#include "command/prepare_choices.h"

#include <iterator>
#include <string_view>

#include "command/prepare_words.h"
#include "picture/method_pick.h"

namespace tavrik {
namespace {

// Fit is also the answer for an empty string, which is what comes when no framing was given.
Framing FramingNamed(const std::string& name) {
    if (name == prepare_words::kFraming[1]) return Framing::Fill;
    if (name == prepare_words::kFraming[2]) return Framing::Stretch;
    return Framing::Fit;
}

// Only a word made wholly of characters listed here goes unquoted. An empty word is quoted as '',
// since it would otherwise vanish from the line.
std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789%+,-./:=@_") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

// Entry i of kDithers is the method with the value i + 1, so the table must keep the order of the
// enumeration. A word not in the table, the empty one included, gives None.
Dither DitherNamed(const std::string& word) {
    for (std::size_t i = 0; i < std::size(prepare_words::kDithers); ++i)
        if (word == prepare_words::kDithers[i]) return static_cast<Dither>(i + 1);
    return Dither::None;
}

std::string DitherWord(Dither method) {
    // None has no entry in the table, and must be handled before 1 is taken from the value for the
    // index.
    if (method == Dither::None) return std::string(prepare_words::kNoDither);
    return std::string(prepare_words::kDithers[static_cast<std::size_t>(method) - 1]);
}

// White is the answer for an option not given, as well as for its own word.
BackgroundTone BackgroundNamed(const std::string& value) {
    return value == prepare_words::kBackgrounds[1] ? BackgroundTone::Black : BackgroundTone::White;
}

// A name that starts with "-" would be read as an option; "./" names the same file.
std::string ShellFileName(const std::string& path) { return ShellWord(path.starts_with('-') ? "./" + path : path); }

// Each option is asked for by its first name, entry 0 of its list. The defaults passed on are the
// fields' own values, so they are set in PrepareChoices alone.
PrepareChoices ChoicesOf(const ParsedArguments& args) {
    PrepareChoices choices;
    choices.Frame = FramingNamed(args.Value(prepare_words::kFraming[0]));
    choices.ZoomPercent = args.Number(prepare_words::kZoom[0], choices.ZoomPercent);
    choices.OffsetX = args.Number(prepare_words::kOffsetX[0], choices.OffsetX);
    choices.OffsetY = args.Number(prepare_words::kOffsetY[0], choices.OffsetY);
    choices.Rotation = args.Number(prepare_words::kRotate[0], choices.Rotation);
    choices.Mirror = args.Has(prepare_words::kMirror[0]);
    choices.Brightness = args.Number(prepare_words::kBrightness[0], choices.Brightness);
    choices.Contrast = args.Number(prepare_words::kContrast[0], choices.Contrast);
    choices.ThinLines = args.Has(prepare_words::kThinLines[0]);
    // The option says to keep the tones, the field to stretch them, hence the negation here and
    // again in PrepareOptions.
    choices.StretchTones = !args.Has(prepare_words::kKeepTones[0]);
    // Either option settles the method, so the picture is not asked. A dither option naming no
    // dithering counts too: the method is None, but by choice.
    choices.PickMethod = !args.Has(prepare_words::kThreshold[0]) && !args.Has(prepare_words::kDither[0]);
    choices.Halftone.ThresholdPercent = args.Number(prepare_words::kThreshold[0], choices.Halftone.ThresholdPercent);
    choices.Halftone.Method = DitherNamed(args.Value(prepare_words::kDither[0]));
    choices.Halftone.Invert = args.Has(prepare_words::kInvert[0]);
    choices.Background = BackgroundNamed(args.Value(prepare_words::kBackground[0]));
    choices.FrameNumber = args.Number(prepare_words::kFrame[0], choices.FrameNumber);
    return choices;
}

// A choice left at its default gives no words, so wholly default choices give an empty list. Name
// and value are separate words, for the caller to quote and join.
std::vector<std::string> PrepareOptions(const PrepareChoices& choices) {
    const PrepareChoices plain;
    std::vector<std::string> words;
    // Writes the option only if the value differs from `otherwise`; a zoom left at its default
    // adds nothing.
    const auto number = [&](std::string_view name, int value, int otherwise) {
        if (value != otherwise) words.insert(words.end(), {std::string(name), std::to_string(value)});
    };
    const auto flag = [&](std::string_view name, bool given) {
        if (given) words.emplace_back(name);
    };
    flag(prepare_words::kFraming[1], choices.Frame == Framing::Fill);
    flag(prepare_words::kFraming[2], choices.Frame == Framing::Stretch);
    number(prepare_words::kZoom[0], choices.ZoomPercent, plain.ZoomPercent);
    number(prepare_words::kOffsetX[0], choices.OffsetX, plain.OffsetX);
    number(prepare_words::kOffsetY[0], choices.OffsetY, plain.OffsetY);
    number(prepare_words::kRotate[0], choices.Rotation, plain.Rotation);
    flag(prepare_words::kMirror[0], choices.Mirror);
    number(prepare_words::kBrightness[0], choices.Brightness, plain.Brightness);
    number(prepare_words::kContrast[0], choices.Contrast, plain.Contrast);
    flag(prepare_words::kThinLines[0], choices.ThinLines);
    flag(prepare_words::kKeepTones[0], !choices.StretchTones);
    // True when the user settled on no dithering. The -1 below then stands in for the default, so
    // that a threshold at its default value is still written; read back, it turns PickMethod off
    // again.
    const bool thresholded = !choices.PickMethod && choices.Halftone.Method == Dither::None;
    // A threshold alone says that no method is to be picked, even the default one.
    number(prepare_words::kThreshold[0], choices.Halftone.ThresholdPercent,
           thresholded ? -1 : plain.Halftone.ThresholdPercent);
    // While the method is still to be picked, the dither option is left out, because giving it
    // would end the picking.
    if (!choices.PickMethod && choices.Halftone.Method != Dither::None)
        words.insert(words.end(), {std::string(prepare_words::kDither[0]), DitherWord(choices.Halftone.Method)});
    flag(prepare_words::kInvert[0], choices.Halftone.Invert);
    // White needs no words, as BackgroundNamed returns it when the option is missing.
    if (choices.Background == BackgroundTone::Black)
        words.insert(words.end(),
                     {std::string(prepare_words::kBackground[0]), std::string(prepare_words::kBackgrounds[1])});
    number(prepare_words::kFrame[0], choices.FrameNumber, plain.FrameNumber);
    return words;
}

// Names the option that gives the picked result and the one that would give the other, so the user
// can overrule the pick. The threshold shown is the default of HalftoneOptions, and the dither
// offered for a thresholded picture is kPhotoDither.
std::string PickedMethodWords(Dither picked) {
    const std::string threshold =
        std::string(prepare_words::kThreshold[0]) + " " + std::to_string(HalftoneOptions{}.ThresholdPercent);
    const std::string dither = std::string(prepare_words::kDither[0]) + " ";
    if (picked == Dither::None)
        return "two tones far apart, nearly all its pixels close to one, as a drawing has: thresholded as " +
               threshold + " does (" + dither + DitherWord(kPhotoDither) + " would dither it)";
    return "many tones, as a photo has: dithered as " + dither + DitherWord(picked) + " does (" + threshold +
           " would threshold it)";
}

// File names go through ShellFileName for a leading "-", while option words must keep theirs and
// are only quoted.
std::string PrepareCommandLine(const std::string& picture, const std::string& bitmap, const PrepareChoices& choices) {
    std::string line = "tavrik-cli prepare " + ShellFileName(picture) + " -o " + ShellFileName(bitmap);
    for (const std::string& word : PrepareOptions(choices)) line += " " + ShellWord(word);
    return line;
}

}  // namespace tavrik
