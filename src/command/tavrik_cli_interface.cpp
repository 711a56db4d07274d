#include "command/tavrik_cli_interface.h"

#include "picture/framing.h"

namespace tavrik {
namespace {

constexpr std::string_view kOutputNames[] = {"-o", "--output"};
constexpr std::string_view kFormatNames[] = {"--format"};
constexpr std::string_view kFormats[] = {"hex", "bin", "c"};
constexpr std::string_view kProgmemNames[] = {"--progmem"};
constexpr std::string_view kCNameNames[] = {"--c-name"};
constexpr std::string_view kDepfileNames[] = {"--depfile"};
constexpr std::string_view kAddressNames[] = {"--address"};
constexpr std::string_view kAsIsNames[] = {"--as-is"};
constexpr std::string_view kStrictNames[] = {"--strict"};
constexpr std::string_view kTransliterateNames[] = {"--transliterate"};
constexpr std::string_view kNoFinalBreakNames[] = {"--no-final-break"};
constexpr std::string_view kScaleNames[] = {"--scale"};
constexpr std::string_view kBatchNames[] = {"--batch"};
constexpr std::string_view kFromNames[] = {"--from"};
constexpr std::string_view kFramingNames[] = {"--fit", "--fill", "--stretch"};
constexpr std::string_view kThresholdNames[] = {"--threshold"};
constexpr std::string_view kDitherNames[] = {"--dither"};
constexpr std::string_view kDithers[] = {"floyd-steinberg", "atkinson", "ordered"};
constexpr std::string_view kInvertNames[] = {"--invert"};
constexpr std::string_view kZoomNames[] = {"--zoom"};
constexpr std::string_view kOffsetXNames[] = {"--offset-x"};
constexpr std::string_view kOffsetYNames[] = {"--offset-y"};
constexpr std::string_view kRotateNames[] = {"--rotate"};
constexpr std::string_view kRotations[] = {"90", "180", "270"};
constexpr std::string_view kMirrorNames[] = {"--mirror"};
constexpr std::string_view kBrightnessNames[] = {"--brightness"};
constexpr std::string_view kContrastNames[] = {"--contrast"};
constexpr std::string_view kThinLinesNames[] = {"--thin-lines"};
constexpr std::string_view kKeepTonesNames[] = {"--keep-tones"};
constexpr std::string_view kBackgroundNames[] = {"--background"};
constexpr std::string_view kBackgrounds[] = {"white", "black"};
constexpr std::string_view kFrameNames[] = {"--frame"};
constexpr std::string_view kFramesNames[] = {"--frames"};
constexpr std::string_view kHelpNames[] = {"--help", "-h"};
constexpr std::string_view kVersionNames[] = {"--version"};

constexpr std::string_view kBitmaps[] = {"bmp"};
constexpr std::string_view kTexts[] = {"txt"};
constexpr std::string_view kListings[] = {"hex"};
constexpr std::string_view kSources[] = {"bmp", "txt"};
// What prepare reads; it knows a picture by its first bytes, not by its name.
constexpr std::string_view kPictures[] = {"png",  "jpg",  "jpeg", "gif",  "webp", "tif",
                                          "tiff", "heic", "heif", "avif", "bmp"};

constexpr OptionDeclaration kOutput{.Names = kOutputNames,
                                    .Kind = OptionKind::Name,
                                    .Placeholder = "FILE",
                                    .Wants = "a file name",
                                    .Once = "output file"};
constexpr OptionDeclaration kFormat{
    .Names = kFormatNames, .Kind = OptionKind::Choice, .Choices = kFormats, .Once = "format"};
constexpr OptionDeclaration kProgmem{.Names = kProgmemNames};
constexpr OptionDeclaration kCName{
    .Names = kCNameNames, .Kind = OptionKind::Word, .Placeholder = "NAME", .Wants = "a C identifier", .Once = "C name"};
constexpr OptionDeclaration kDepfile{
    .Names = kDepfileNames, .Kind = OptionKind::Name, .Placeholder = "FILE", .Wants = "a file name", .Once = "depfile"};
constexpr OptionDeclaration kAddress{.Names = kAddressNames,
                                     .Kind = OptionKind::Address,
                                     .Placeholder = "ADDRESS",
                                     .Wants = "an address, decimal or hexadecimal after 0x (4096 or 0x1000)",
                                     .Once = "address"};
constexpr OptionDeclaration kAsIs{.Names = kAsIsNames};
constexpr OptionDeclaration kStrict{.Names = kStrictNames};
constexpr OptionDeclaration kTransliterate{.Names = kTransliterateNames};
constexpr OptionDeclaration kNoFinalBreak{.Names = kNoFinalBreakNames};

constexpr OptionDeclaration kPreviewOutput{.Names = kOutputNames,
                                           .Kind = OptionKind::Name,
                                           .Placeholder = "PICTURE.png",
                                           .Wants = "a file name",
                                           .Once = "output file"};
constexpr OptionDeclaration kScale{.Names = kScaleNames,
                                   .Kind = OptionKind::Number,
                                   .Placeholder = "N",
                                   .Wants = "a number of pixels a dot",
                                   .Min = 1,
                                   .Max = 32,
                                   .Once = "scale"};
constexpr OptionDeclaration kBatch{.Names = kBatchNames,
                                   .Kind = OptionKind::Number,
                                   .Placeholder = "N",
                                   .Wants = "a batch number, counted from 1",
                                   .Min = 1,
                                   .Once = "batch"};
constexpr OptionDeclaration kFrom{.Names = kFromNames,
                                  .Kind = OptionKind::Name,
                                  .Placeholder = "SOURCE",
                                  .Wants = "a bitmap",
                                  .Completes = {.Extensions = kSources}};

constexpr OptionDeclaration kPrepareOutput{.Names = kOutputNames,
                                           .Kind = OptionKind::Name,
                                           .Placeholder = "BITMAP.bmp",
                                           .Wants = "a file name",
                                           .Once = "output file",
                                           .Required = "the bitmap to write"};
constexpr OptionDeclaration kFraming{.Names = kFramingNames, .Kind = OptionKind::OneOfFlags};
constexpr OptionDeclaration kThreshold{.Names = kThresholdNames,
                                       .Kind = OptionKind::Number,
                                       .Placeholder = "PERCENT",
                                       .Wants = "a percentage of white",
                                       .Min = 0,
                                       .Max = 100,
                                       .Once = "threshold"};
constexpr OptionDeclaration kDither{
    .Names = kDitherNames, .Kind = OptionKind::Choice, .Choices = kDithers, .Once = "dither"};
constexpr OptionDeclaration kInvert{.Names = kInvertNames};
constexpr OptionDeclaration kZoom{.Names = kZoomNames,
                                  .Kind = OptionKind::Number,
                                  .Placeholder = "PERCENT",
                                  .Wants = "a percentage of the framed size",
                                  .Min = kMinZoomPercent,
                                  .Max = kMaxZoomPercent,
                                  .Once = "zoom"};
constexpr OptionDeclaration kOffsetX{.Names = kOffsetXNames,
                                     .Kind = OptionKind::Number,
                                     .Placeholder = "DOTS",
                                     .Wants = "a number of dots to the right",
                                     .Min = -kMaxOffsetDots,
                                     .Max = kMaxOffsetDots,
                                     .Once = "offset across"};
constexpr OptionDeclaration kOffsetY{.Names = kOffsetYNames,
                                     .Kind = OptionKind::Number,
                                     .Placeholder = "DOTS",
                                     .Wants = "a number of dots down",
                                     .Min = -kMaxOffsetDots,
                                     .Max = kMaxOffsetDots,
                                     .Once = "offset down"};
constexpr OptionDeclaration kRotate{
    .Names = kRotateNames, .Kind = OptionKind::Choice, .Choices = kRotations, .Once = "rotation"};
constexpr OptionDeclaration kMirror{.Names = kMirrorNames};
constexpr OptionDeclaration kBrightness{.Names = kBrightnessNames,
                                        .Kind = OptionKind::Number,
                                        .Placeholder = "N",
                                        .Wants = "a brightness",
                                        .Min = -kMaxTone,
                                        .Max = kMaxTone,
                                        .Once = "brightness"};
constexpr OptionDeclaration kContrast{.Names = kContrastNames,
                                      .Kind = OptionKind::Number,
                                      .Placeholder = "N",
                                      .Wants = "a contrast",
                                      .Min = -kMaxTone,
                                      .Max = kMaxTone,
                                      .Once = "contrast"};
constexpr OptionDeclaration kThinLines{.Names = kThinLinesNames};
constexpr OptionDeclaration kKeepTones{.Names = kKeepTonesNames};
constexpr OptionDeclaration kBackground{
    .Names = kBackgroundNames, .Kind = OptionKind::Choice, .Choices = kBackgrounds, .Once = "background"};
constexpr OptionDeclaration kFrame{.Names = kFrameNames,
                                   .Kind = OptionKind::Number,
                                   .Placeholder = "N",
                                   .Wants = "a frame or page number, counted from 1",
                                   .Min = 1,
                                   .Max = kMostFrames,
                                   .Once = "frame"};
constexpr OptionDeclaration kFrames{.Names = kFramesNames};

constexpr OptionDeclaration kHelp{.Names = kHelpNames};
constexpr OptionDeclaration kVersion{.Names = kVersionNames};

constexpr const OptionDeclaration* kImageOptions[] = {&kOutput, &kFormat,  &kAddress, &kProgmem,
                                                      &kCName,  &kDepfile, &kAsIs};
constexpr const OptionDeclaration* kTextOptions[] = {&kOutput,  &kFormat, &kAddress,       &kProgmem,     &kCName,
                                                     &kDepfile, &kStrict, &kTransliterate, &kNoFinalBreak};
constexpr const OptionDeclaration* kPreviewOptions[] = {&kPreviewOutput, &kScale, &kBatch, &kFrom, &kTransliterate};
constexpr const OptionDeclaration* kPrepareOptions[] = {
    &kPrepareOutput, &kFraming,   &kZoom,      &kOffsetX, &kOffsetY, &kRotate,     &kMirror, &kBrightness, &kContrast,
    &kThinLines,     &kKeepTones, &kThreshold, &kDither,  &kInvert,  &kBackground, &kFrame,  &kFrames};
constexpr const OptionDeclaration* kProgramOptions[] = {&kHelp, &kVersion};

constexpr CommandDeclaration kCommands[] = {
    {.Name = "image",
     .Operands = "BITMAP...",
     .Options = kImageOptions,
     .Reads = {.Extensions = kBitmaps},
     .Help = "opens and adds each 84 x 48 one-bit bitmap (.bmp) in turn, then saves\n"
             "the listing as Intel HEX to temp.hex in the current folder, or to FILE.\n"
             "A bitmap that is not 84 x 48 at one bit per pixel, uncompressed and\n"
             "bottom row first is refused, as its listing would garble it, and so is\n"
             "a picture of another format: prepare makes one from any picture. A\n"
             "bitmap whose palette makes its dark pixels clear bits is warned of, as\n"
             "the display shows it inverted. --as-is takes the bytes as the window\n"
             "does, without those checks or the warning.\n"},
    {.Name = "text",
     .Operands = "TEXT",
     .Options = kTextOptions,
     .Reads = {.Extensions = kTexts},
     .Help = "opens a text (.txt) and saves its 8192-byte image of display codes as\n"
             "Intel HEX to text.hex in the current folder, or to FILE. Each character\n"
             "the display's table lacks is warned of as FILE:LINE:COLUMN, with the\n"
             "code it shows as, and so are line breaks and a text cut at 8192 codes;\n"
             "--strict makes them errors, and --transliterate takes the accents and\n"
             "other marks off letters first. --no-final-break leaves out a line break\n"
             "that ends the text, which the window's SAVE keeps: the listing then\n"
             "differs from the window's.\n"
             // Of image as much as of text.
             "--address ADDRESS (decimal, or hexadecimal after 0x) starts the records\n"
             "there rather than at 0; a listing that would pass the 64 KiB that the\n"
             "records address is refused. --format bin writes the bytes alone\n"
             "(temp.bin, text.bin), from address 0: below ADDRESS, 0xFF bytes, as\n"
             "erased memory holds. --format c writes a C header with one array per\n"
             "image (temp.h, text.h), its addresses in a comment, in AVR flash with\n"
             "--progmem, named NAME_1, NAME_2... (NAME of a text) with --c-name NAME.\n"
             "-o - writes to standard output; --depfile FILE writes the Make rule\n"
             "\"OUT: IN...\" for GNU make and Ninja along with OUT.\n"},
    {.Name = "check",
     .Operands = "LISTING.hex",
     .Reads = {.Extensions = kListings},
     .FailsOn = "a fault found",
     .Help = "reads an Intel HEX file strictly (- for standard input, as for\n"
             "preview) and prints its batches, address ranges and 504-byte\n"
             "images, or the first fault with its line.\n"},
    {.Name = "preview",
     .Operands = "LISTING.hex",
     .OperandsFirst = true,
     .Options = kPreviewOptions,
     .Reads = {.Extensions = kListings},
     .FailsOn = "a fault or a mismatch found",
     .Help = "shows every 504-byte image of a listing as the display will show it:\n"
             "in the terminal, or as a PNG with -o (N pixels a dot, 8 unless --scale;\n"
             "-o - writes it to standard output and the report to standard error).\n"
             "--batch N shows only the images after the (N-1)th end-of-file record;\n"
             "--from, once per image, puts the source bitmap beside it and says\n"
             "whether every dot matches. A text listing is shown as the characters\n"
             "of its codes; --from TEXT.txt names the first code that differs from\n"
             "the text's by its line and column, --transliterate comparing with the\n"
             "text as text --transliterate folds it.\n"},
    {.Name = "prepare",
     .Operands = "PICTURE",
     .OperandsFirst = true,
     .Options = kPrepareOptions,
     .Reads = {.Extensions = kPictures, .AnyCase = true},
     .Help = "turns a picture (PNG, JPEG, GIF, WebP, TIFF, a BMP of any kind, and\n"
             "more) into the 84 x 48 one-bit bitmap that image takes. --fit, the\n"
             "default, shows the whole picture centred, one no larger than the\n"
             "display in whole squares of dots; --fill covers the display and cuts\n"
             "off what overhangs; --stretch gives up its shape. The framed picture's\n"
             "dark and light tones become black and white unless --keep-tones. The\n"
             "dots darker than PERCENT of white become set bits, dark dots on the\n"
             "display, or --dither spreads the greys. With neither given, a drawing\n"
             "(nearly all its pixels close to one of two tones) takes --threshold 50\n"
             "and any other picture --dither atkinson, and prepare says which on\n"
             "standard error. --invert sets the light dots instead. Transparent\n"
             "parts, and what the picture leaves uncovered, are white, or black with\n"
             "--background black. --zoom scales the framed picture about the\n"
             "display's centre, and --offset-x and --offset-y move it by whole dots;\n"
             "--rotate turns it clockwise and --mirror swaps its left and right,\n"
             "before framing. --brightness and --contrast tone each dot, -100 to 100.\n"
             "With --thin-lines a dot takes its darkest pixel rather than their mean,\n"
             "which keeps lines thinner than a dot. --frame N takes frame or page N\n"
             "of an animation or document; --frames writes a bitmap of each, up to\n"
             "46: NAME-01.bmp, NAME-02.bmp ... for -o NAME.bmp.\n"},
};

constexpr ProgramDeclaration kTavrikCli{
    .Name = "tavrik-cli",
    .Commands = kCommands,
    .Options = kProgramOptions,
    .Help = &kHelp,
    .Epilogue =
        "The exit status is 0 when the job is done. On a failure the error is printed,\n"
        "the exit status is 1 and no file is written or changed; check and preview exit\n"
        "with 1 on a fault or a mismatch too. A wrong command line exits with 2.\n"
        "Warnings leave the exit status as it is.\n"
        "\n"
        "tavrik-cli COMMAND --help, or -h, shows one command's usage alone, and the\n"
        "long names its options have too, such as --output for -o.\n",
};

}  // namespace

const ProgramDeclaration& TavrikCliInterface() { return kTavrikCli; }

}  // namespace tavrik
