#include "command/prepare_choices.h"

#include "picture/method_pick.h"

namespace tavrik {
namespace {

// In the order of Dither's values; --dither takes all but the first.
constexpr const char* kDitherWords[] = {"none", "floyd-steinberg", "atkinson", "ordered"};

Framing FramingNamed(const std::string& name) {
    if (name == "--fill") return Framing::Fill;
    if (name == "--stretch") return Framing::Stretch;
    return Framing::Fit;
}

std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789%+,-./:=@_") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

Dither DitherNamed(const std::string& word) {
    for (int i = 1; i < 4; ++i)
        if (word == kDitherWords[i]) return static_cast<Dither>(i);
    return Dither::None;
}

std::string DitherWord(Dither method) { return kDitherWords[static_cast<int>(method)]; }

BackgroundTone BackgroundNamed(const std::string& value) {
    return value == "black" ? BackgroundTone::Black : BackgroundTone::White;
}

// A name that starts with "-" would be read as an option; "./" names the same file.
std::string ShellFileName(const std::string& path) { return ShellWord(path.starts_with('-') ? "./" + path : path); }

PrepareChoices ChoicesOf(const ParsedArguments& args) {
    PrepareChoices choices;
    choices.Frame = FramingNamed(args.Value("--fit"));
    choices.ZoomPercent = args.Number("--zoom", choices.ZoomPercent);
    choices.OffsetX = args.Number("--offset-x", choices.OffsetX);
    choices.OffsetY = args.Number("--offset-y", choices.OffsetY);
    choices.Rotation = args.Number("--rotate", choices.Rotation);
    choices.Mirror = args.Has("--mirror");
    choices.Brightness = args.Number("--brightness", choices.Brightness);
    choices.Contrast = args.Number("--contrast", choices.Contrast);
    choices.ThinLines = args.Has("--thin-lines");
    choices.StretchTones = !args.Has("--keep-tones");
    choices.PickMethod = !args.Has("--threshold") && !args.Has("--dither");
    choices.Halftone.ThresholdPercent = args.Number("--threshold", choices.Halftone.ThresholdPercent);
    choices.Halftone.Method = DitherNamed(args.Value("--dither"));
    choices.Halftone.Invert = args.Has("--invert");
    choices.Background = BackgroundNamed(args.Value("--background"));
    choices.FrameNumber = args.Number("--frame", choices.FrameNumber);
    return choices;
}

std::vector<std::string> PrepareOptions(const PrepareChoices& choices) {
    const PrepareChoices plain;
    std::vector<std::string> words;
    const auto number = [&](const char* name, int value, int otherwise) {
        if (value != otherwise) words.insert(words.end(), {name, std::to_string(value)});
    };
    const auto flag = [&](const char* name, bool given) {
        if (given) words.emplace_back(name);
    };
    flag("--fill", choices.Frame == Framing::Fill);
    flag("--stretch", choices.Frame == Framing::Stretch);
    number("--zoom", choices.ZoomPercent, plain.ZoomPercent);
    number("--offset-x", choices.OffsetX, plain.OffsetX);
    number("--offset-y", choices.OffsetY, plain.OffsetY);
    number("--rotate", choices.Rotation, plain.Rotation);
    flag("--mirror", choices.Mirror);
    number("--brightness", choices.Brightness, plain.Brightness);
    number("--contrast", choices.Contrast, plain.Contrast);
    flag("--thin-lines", choices.ThinLines);
    flag("--keep-tones", !choices.StretchTones);
    const bool thresholded = !choices.PickMethod && choices.Halftone.Method == Dither::None;
    // A threshold alone says that no method is to be picked, even the default one.
    number("--threshold", choices.Halftone.ThresholdPercent, thresholded ? -1 : plain.Halftone.ThresholdPercent);
    if (!choices.PickMethod && choices.Halftone.Method != Dither::None)
        words.insert(words.end(), {"--dither", DitherWord(choices.Halftone.Method)});
    flag("--invert", choices.Halftone.Invert);
    if (choices.Background == BackgroundTone::Black) words.insert(words.end(), {"--background", "black"});
    number("--frame", choices.FrameNumber, plain.FrameNumber);
    return words;
}

std::string PickedMethodWords(Dither picked) {
    const std::string threshold = "--threshold " + std::to_string(HalftoneOptions{}.ThresholdPercent);
    const std::string dither = "--dither " + DitherWord(kPhotoDither);
    if (picked == Dither::None)
        return "two tones far apart, nearly all its pixels close to one, as a drawing has: thresholded as " +
               threshold + " does (" + dither + " would dither it)";
    return "many tones, as a photo has: dithered as --dither " + DitherWord(picked) + " does (" + threshold +
           " would threshold it)";
}

std::string PrepareCommandLine(const std::string& picture, const std::string& bitmap, const PrepareChoices& choices) {
    std::string line = "tavrik-cli prepare " + ShellFileName(picture) + " -o " + ShellFileName(bitmap);
    for (const std::string& word : PrepareOptions(choices)) line += " " + ShellWord(word);
    return line;
}

}  // namespace tavrik
