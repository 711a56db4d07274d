/*
 * Declares the whole command line of tavrik-cli as compile-time data, with no parsing or output of
 * its own. Arrays of names and words feed the option declarations, each command lists the options
 * it takes by pointer, and the manual tables describe them by the same pointers, so an entry finds
 * its option by address and not by spelling. One program declaration gathers the commands, the
 * program's own options and the closing text, and TavrikCliInterface hands it out by reference.
 * Two static assertions near the end hold sentences of the help and the manual to the number of
 * images a listing takes.
 */
#include "command/tavrik_cli_interface.h"

#include "command/prepare_words.h"
#include "display/geometry.h"
#include "picture/framing.h"

namespace tavrik {
namespace {

// Two spellings of one option, used by three declarations: the one that image and text share,
// preview's and prepare's. The epilogue promises that a command's own usage shows --output, so
// both names have to stay.
constexpr std::string_view kOutputNames[] = {"-o", "--output"};
constexpr std::string_view kFormatNames[] = {"--format"};
// The words --format takes, hex being the default by the manual. The manual ties --progmem and
// --c-name to the word c, so a new format has to settle whether they go with it.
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
constexpr std::string_view kHelpNames[] = {"--help", "-h"};
constexpr std::string_view kVersionNames[] = {"--version"};

// An extension stands without its dot and in lower case, here and in the lists that follow. These
// are what the commands name under Reads; prepare alone adds AnyCase, so PHOTO.JPG counts as a
// picture there.
constexpr std::string_view kBitmaps[] = {"bmp"};
constexpr std::string_view kTexts[] = {"txt"};
constexpr std::string_view kListings[] = {"hex"};
// What preview's --from compares with: a bitmap for a listing of images, a text for a text
// listing. Hence both extensions, though Wants in kFrom speaks of a bitmap.
constexpr std::string_view kSources[] = {"bmp", "txt"};
// What prepare reads; it knows a picture by its first bytes, not by its name.
constexpr std::string_view kPictures[] = {"png",  "jpg",  "jpeg", "gif",  "webp", "tif",
                                          "tiff", "heic", "heif", "avif", "bmp"};

// One object for both image and text. Each has its own manual entry for it, as the default names
// differ (temp.hex against text.hex), so a change here reaches both commands.
constexpr OptionDeclaration kOutput{.Names = kOutputNames,
                                    .Kind = OptionKind::Name,
                                    .Placeholder = "FILE",
                                    .Wants = "a file name",
                                    .Once = "output file"};
// A Choice option gives its words through Choices and needs neither Placeholder nor Wants; the
// other Choice options below follow the same form.
constexpr OptionDeclaration kFormat{
    .Names = kFormatNames, .Kind = OptionKind::Choice, .Choices = kFormats, .Once = "format"};
// Names alone make a plain switch that takes no value. That it goes with --format c is said in the
// manual and not expressed here, so the declaration by itself does not keep that rule.
constexpr OptionDeclaration kProgmem{.Names = kProgmemNames};
// Declared as a Word and not as a Name, the kind the file options have. The full list of
// identifiers it may not be stands in image's manual entry, which the text command's entry refers
// to.
constexpr OptionDeclaration kCName{
    .Names = kCNameNames, .Kind = OptionKind::Word, .Placeholder = "NAME", .Wants = "a C identifier", .Once = "C name"};
// The Make rule needs a named output, so the manual rules this out together with -o -. Neither
// declaration says so; it is a rule between two options.
constexpr OptionDeclaration kDepfile{
    .Names = kDepfileNames, .Kind = OptionKind::Name, .Placeholder = "FILE", .Wants = "a file name", .Once = "depfile"};
// No Min or Max stands here, because the highest address depends on how much is written. Two
// images take 2 x 504 = 1008 bytes, 0x3F0, and 0x10000 - 0x3F0 gives the FC10 of the manual; a
// text takes 8192 bytes, 0x2000, which leaves E000.
constexpr OptionDeclaration kAddress{.Names = kAddressNames,
                                     .Kind = OptionKind::Address,
                                     .Placeholder = "ADDRESS",
                                     .Wants = "an address, decimal or hexadecimal after 0x (4096 or 0x1000)",
                                     .Once = "address"};
constexpr OptionDeclaration kAsIs{.Names = kAsIsNames};
constexpr OptionDeclaration kStrict{.Names = kStrictNames};
// Listed by both text and preview. For text it changes what is written; for preview it changes
// what the listing is compared with, so the two must fold letters alike or a listing made with it
// would not match its own text.
constexpr OptionDeclaration kTransliterate{.Names = kTransliterateNames};
constexpr OptionDeclaration kNoFinalBreak{.Names = kNoFinalBreakNames};

// Kept apart from kOutput because it names a picture and not a listing. It is not Required:
// without it preview draws in the terminal.
constexpr OptionDeclaration kPreviewOutput{.Names = kOutputNames,
                                           .Kind = OptionKind::Name,
                                           .Placeholder = "PICTURE.png",
                                           .Wants = "a file name",
                                           .Once = "output file"};
// The bounds are in pixels along a dot's side. An 84 x 48 image covers 672 x 384 pixels at the
// usual 8 and 2688 x 1536 at 32, so the memory a picture takes grows with the square of this
// number.
constexpr OptionDeclaration kScale{.Names = kScaleNames,
                                   .Kind = OptionKind::Number,
                                   .Placeholder = "N",
                                   .Wants = "a number of pixels a dot",
                                   .Min = 1,
                                   .Max = 32,
                                   .Once = "scale"};
// Min is 1 because batches count from 1. No Max is given, as how many batches there are is known
// from the listing alone.
constexpr OptionDeclaration kBatch{.Names = kBatchNames,
                                   .Kind = OptionKind::Number,
                                   .Placeholder = "N",
                                   .Wants = "a batch number, counted from 1",
                                   .Min = 1,
                                   .Once = "batch"};
// The one option with a value that has no Once, because it is given once per image: preview of a
// listing of two images takes two of them. Adding Once would go against that use.
constexpr OptionDeclaration kFrom{.Names = kFromNames,
                                  .Kind = OptionKind::Name,
                                  .Placeholder = "SOURCE",
                                  .Wants = "a bitmap",
                                  .Completes = {.Extensions = kSources}};

// The one option with Required, which holds the words for what is missing and not a yes or no. The
// image and text commands fall back on a file name in the current folder; prepare has no such name
// to fall back on.
constexpr OptionDeclaration kPrepareOutput{.Names = kOutputNames,
                                           .Kind = OptionKind::Name,
                                           .Placeholder = "BITMAP.bmp",
                                           .Wants = "a file name",
                                           .Once = "output file",
                                           .Required = "the bitmap to write"};
// Here the three names are three different choices, not spellings of one as in kOutputNames. The
// manual therefore has an entry for each, told apart by Name, and a fourth way of framing would
// need its name in prepare_words and its own entry.
constexpr OptionDeclaration kFraming{.Names = prepare_words::kFraming, .Kind = OptionKind::OneOfFlags};
// Leaving this out is not the same as giving 50. With neither it nor --dither, prepare picks the
// method from the picture, so a photo is dithered; an explicit 50 asks for the plain cut whatever
// the picture is.
constexpr OptionDeclaration kThreshold{.Names = prepare_words::kThreshold,
                                       .Kind = OptionKind::Number,
                                       .Placeholder = "PERCENT",
                                       .Wants = "a percentage of white",
                                       .Min = 0,
                                       .Max = 100,
                                       .Once = "threshold"};
// The choices come from prepare_words, where reading the arguments and writing them back find the
// same words. The word for no dithering is not among them: a plain cut is asked for with
// --threshold.
constexpr OptionDeclaration kDither{
    .Names = prepare_words::kDither, .Kind = OptionKind::Choice, .Choices = prepare_words::kDithers, .Once = "dither"};
constexpr OptionDeclaration kInvert{.Names = prepare_words::kInvert};
// The limits are the constants of picture/framing.h, and the manual entry prints them through its
// %min% and %max% marks, so changing a constant changes the range and the manual's sentence
// together.
constexpr OptionDeclaration kZoom{.Names = prepare_words::kZoom,
                                  .Kind = OptionKind::Number,
                                  .Placeholder = "PERCENT",
                                  .Wants = "a percentage of the framed size",
                                  .Min = kMinZoomPercent,
                                  .Max = kMaxZoomPercent,
                                  .Once = "zoom"};
// The range is the same on both sides of zero, as the sign gives the direction: 5 moves the
// picture five dots right and -5 five dots left.
constexpr OptionDeclaration kOffsetX{.Names = prepare_words::kOffsetX,
                                     .Kind = OptionKind::Number,
                                     .Placeholder = "DOTS",
                                     .Wants = "a number of dots to the right",
                                     .Min = -kMaxOffsetDots,
                                     .Max = kMaxOffsetDots,
                                     .Once = "offset across"};
// Shares one manual entry with kOffsetX, whose text gives a single %min% and %max% for the two.
// Their ranges have to stay equal, or that sentence would be false for one of them.
constexpr OptionDeclaration kOffsetY{.Names = prepare_words::kOffsetY,
                                     .Kind = OptionKind::Number,
                                     .Placeholder = "DOTS",
                                     .Wants = "a number of dots down",
                                     .Min = -kMaxOffsetDots,
                                     .Max = kMaxOffsetDots,
                                     .Once = "offset down"};
// A Choice and not a Number, since just three quarter turns are taken and a range from 90 to 270
// would let 100 through. No turn at all is asked for by leaving the option out.
constexpr OptionDeclaration kRotate{.Names = prepare_words::kRotate,
                                    .Kind = OptionKind::Choice,
                                    .Choices = prepare_words::kRotations,
                                    .Once = "rotation"};
constexpr OptionDeclaration kMirror{.Names = prepare_words::kMirror};
// Counted in hundredths of white, so 20 lifts a dot at 30 % of white to 50 %. The help of prepare
// writes the range out as -100 to 100 without the manual's marks, so a change of kMaxTone has to
// be carried there by hand.
constexpr OptionDeclaration kBrightness{.Names = prepare_words::kBrightness,
                                        .Kind = OptionKind::Number,
                                        .Placeholder = "N",
                                        .Wants = "a brightness",
                                        .Min = -kMaxTone,
                                        .Max = kMaxTone,
                                        .Once = "brightness"};
// Works about mid grey. By the manual's rule the top of the range makes the slope four times as
// steep, so a dot at 60 % of white, 10 above the middle, goes to 50 + 4 x 10 = 90 %; the bottom of
// the range brings every grey to the middle.
constexpr OptionDeclaration kContrast{.Names = prepare_words::kContrast,
                                      .Kind = OptionKind::Number,
                                      .Placeholder = "N",
                                      .Wants = "a contrast",
                                      .Min = -kMaxTone,
                                      .Max = kMaxTone,
                                      .Once = "contrast"};
constexpr OptionDeclaration kThinLines{.Names = prepare_words::kThinLines};
constexpr OptionDeclaration kKeepTones{.Names = prepare_words::kKeepTones};
constexpr OptionDeclaration kBackground{.Names = prepare_words::kBackground,
                                        .Kind = OptionKind::Choice,
                                        .Choices = prepare_words::kBackgrounds,
                                        .Once = "background"};
// Bounded by kMostFrames and not by the images a listing holds, because one frame makes one bitmap
// whatever its number. A number within this range can still lie past the frames of the file at
// hand, which is found out when the file is read.
constexpr OptionDeclaration kFrame{.Names = prepare_words::kFrame,
                                   .Kind = OptionKind::Number,
                                   .Placeholder = "N",
                                   .Wants = "a frame or page number, counted from 1",
                                   .Min = 1,
                                   .Max = kMostFrames,
                                   .Once = "frame"};
// A switch, as it takes every frame and needs no number. The manual forbids it beside --frame, a
// rule that neither declaration expresses. The static assertion on the manual looks its entry up
// by the address of this object.
constexpr OptionDeclaration kFrames{.Names = prepare_words::kFrames};

// Listed among the program's own options and named again as the program declaration's Help. No
// command lists it, though it is taken after a command as well.
constexpr OptionDeclaration kHelp{.Names = kHelpNames};
constexpr OptionDeclaration kVersion{.Names = kVersionNames};

// What the manual page says of each option, a command's in its section and
// the program's own under OPTIONS.
constexpr ManualEntry kImageManual[] = {
    {.Option = &kOutput,
     .Text = "Writes the output to _FILE_ instead of *temp.hex*, *temp.bin* or *temp.h*\n"
             "in the current folder. *-o -* writes it to standard output.\n"},
    {.Option = &kFormat,
     .Text = "*hex*, the default, writes the Intel HEX listing, byte for byte as the\n"
             "window saves it. *bin* writes the bytes alone, the 504-byte images one\n"
             "after another. *c* writes a C header with one *static const unsigned\n"
             "char* array per image, *tavrik_image_1*, *tavrik_image_2* and so on, its\n"
             "source bitmap, size and addresses in a comment. As the arrays are static,\n"
             "any number of C and C++ files can include the header, and each file that\n"
             "uses an array holds its own copy of it.\n"},
    {.Option = &kAddress,
     .Text = "Starts the listing's records at _ADDRESS_ rather than at 0000, for a\n"
             "memory that keeps the images beside other data: decimal (*4096*), or\n"
             "hexadecimal after *0x* (*0x1000*). The images follow one another from\n"
             "there, the end-of-file record stays \":00000001FF\", and only the records'\n"
             "addresses and checksums differ from the window's listing. Every form\n"
             "follows it: *bin* writes the memory from address 0, 0xFF bytes, as\n"
             "erased EEPROM and flash hold, below _ADDRESS_ and the images from there,\n"
             "so that the file written to the memory from its start puts them at\n"
             "_ADDRESS_; *c* names the addresses in each array's comment. The records'\n"
             "four address digits reach 64 KiB, 0000 to FFFF: a listing that would pass\n"
             "FFFF is refused before anything is read or written, with the addresses it\n"
             "would need and the highest _ADDRESS_ that fits (FC10 for two images).\n"},
    {.Option = &kProgmem,
     .Text = "Puts the arrays of *--format c* in the flash memory of an AVR\n"
             "microcontroller: the header includes <avr/pgmspace.h> and declares each\n"
             "array *PROGMEM*, and a program reads its bytes with *pgm_read_byte()*.\n"},
    {.Option = &kCName,
     .Text = "Names the arrays of *--format c* _NAME_\\_1, _NAME_\\_2 and so on, and\n"
             "makes the include guard \"TAVRIK\\_IMAGES\\_\", _NAME_ as it is given and\n"
             "\"\\_H\" (*TAVRIK_IMAGES_logo_H* for *--c-name logo*), so that headers of\n"
             "any two names (*icons* and *Icons*, or *images* and none) can be\n"
             "included together; without it the guard is *TAVRIK_IMAGES_H*. _NAME_\n"
             "must be a C identifier, letters, digits and \"\\_\" not led by a digit,\n"
             "that C, C++20 and <avr/pgmspace.h> leave free, with *--progmem* or\n"
             "without: no keyword or alternative token of C or C++ (*concept*,\n"
             "*char8_t*, *and*), no reserved identifier (led by \"\\_\", or holding\n"
             "\"\\_\\_\": *\\_Pragma*, *\\_\\_FILE\\_\\_*), not *main*, no macro a compiler\n"
             "defines before any header (*linux*, *unix*, *AVR*), no name that\n"
             "<avr/pgmspace.h> or the <stddef.h>, <stdint.h> and <inttypes.h> it\n"
             "includes declare (*PROGMEM*, *PGM_P*, *pgm_read_byte*, *uint8_t*,\n"
             "*PRIu8*), and no include guard of these headers; nor may it end in\n"
             "\"\\_\", as _NAME_\\_1 would then hold \"\\_\\_\". A chip's register names\n"
             "(*PORTB*), which <avr/pgmspace.h> brings with <avr/io.h>, differ from\n"
             "chip to chip and are left to the compiler to tell.\n"
             "Both *--progmem* and *--c-name* are for *--format c*; with another format\n"
             "they are a wrong command line.\n"},
    {.Option = &kDepfile,
     .Text = "Writes the Make rule \"_OUT_: _IN_...\" to _FILE_ once the output is\n"
             "written, for Make and Ninja: the output, then every bitmap, with a space\n"
             "or \"#\" in a name escaped by a backslash and \"$\" doubled. It needs an\n"
             "output with a name, so not *-o -*.\n"},
    {.Option = &kAsIs,
     .Text = "Takes each bitmap's bytes as the window does, without the checks above\n"
             "and without the warning: its pixel rows are the last 576 bytes of its\n"
             "first 1000, whatever its header says. A picture of another format is\n"
             "still refused, as the window refuses it.\n"},
};

// The texts carry light markup: stars enclose literal words, underscores enclose placeholders, and
// a backslash, doubled in the source, marks an underscore that stands for itself. Each line of
// text ends with its own newline. Several entries lean on image's wording ("as image does"), so a
// change to those entries in kImageManual has to hold for a text too.
constexpr ManualEntry kTextManual[] = {
    {.Option = &kOutput,
     .Text = "Writes the output to _FILE_ instead of *text.hex*, *text.bin* or *text.h*\n"
             "in the current folder. *-o -* writes it to standard output.\n"},
    {.Option = &kFormat,
     .Text = "*hex*, the default, writes the Intel HEX listing, byte for byte as the\n"
             "window saves it. *bin* writes the 8192 bytes alone. *c* writes a C header\n"
             "with one *static const unsigned char* array, *tavrik_text*, its source\n"
             "text, size and addresses in a comment, as *image* does.\n"},
    {.Option = &kAddress,
     .Text = "Starts the records at _ADDRESS_, in every form, as *image* does; E000 is\n"
             "the highest that the 8192 bytes fit below 64 KiB from.\n"},
    {.Option = &kProgmem, .Text = "Puts the array of *--format c* in an AVR's flash, as *image* does.\n"},
    {.Option = &kCName,
     .Text = "Names the array of *--format c* _NAME_, under the include guard\n"
             "\"TAVRIK\\_TEXT\\_\", _NAME_ and \"\\_H\"; without it the guard is\n"
             "*TAVRIK_TEXT_H*. _NAME_ is taken as by *image*, and may end in \"\\_\".\n"},
    {.Option = &kDepfile,
     .Text = "Writes the Make rule \"_OUT_: _IN_\" to _FILE_ once the output is written,\n"
             "as *image* does.\n"},
    {.Option = &kStrict,
     .Text = "Makes each warning an error: the same lines, exit status 1, and nothing\n"
             "written. As every line break is warned of, only a text of one line can\n"
             "pass, and one saved by an editor, which ends with a line break, only with\n"
             "*--no-final-break*.\n"},
    {.Option = &kTransliterate,
     .Text = "Takes the accents and other marks off letters first, as if the text had\n"
             "been typed so (\"Čaká\" becomes \"Caka\"). What has no plain letter to come\n"
             "down to (\"ß\", \"ł\", \"°\") stays and is still warned of, at its place in the\n"
             "file.\n"},
    {.Option = &kNoFinalBreak,
     .Text = "Leaves out one line break that ends the text, which the display would\n"
             "show as two more of the last code. The window's \"SAVE\" keeps that break,\n"
             "so the listing then differs from the window's.\n"},
};

// Batch N is counted by the end-of-file records before it: batch 1 starts at the top of the
// listing, after none of them, and batch 2 after the first. With -o - the report moves to standard
// error, so that the PNG bytes on standard output are not mixed with words.
constexpr ManualEntry kPreviewManual[] = {
    {.Option = &kPreviewOutput,
     .Text = "Draws the images into a PNG picture instead, each dot a square of 8\n"
             "pixels. *-o -* writes the picture to standard output and the report to\n"
             "standard error.\n"},
    {.Option = &kScale, .Text = "Draws each dot of the PNG picture as a square of _N_ pixels, %min% to %max%.\n"},
    {.Option = &kBatch,
     .Text = "Shows only the images of batch _N_, the images after the (_N_-1)th\n"
             "end-of-file record; batches count from 1.\n"},
    {.Option = &kFrom,
     .Text = "Given once per image, puts the source bitmap beside the image (under it\n"
             "in a terminal too narrow for two braille panels) and\n"
             "compares them dot by dot: the dots that differ are counted (drawn in red\n"
             "in a PNG picture), and a listing that is the source inverted, mirrored,\n"
             "upside down, with its bit order turned within the banks, or shifted, is\n"
             "named as such. A source that the display shows inverted, as *image*\n"
             "warns of it, matches bit for bit, and the verdict says so in the words\n"
             "of that warning: \"image 1: every dot matches logo.bmp, but the display\n"
             "shows it inverted: ...\". A picture given in place of a bitmap is refused\n"
             "with what it is and the *prepare* command that makes the bitmap. For a text listing, _SOURCE_ is the "
             "text, and the\n"
             "first code that differs from the text's is named by its line and column.\n"
             "The command exits with 1 when anything differs.\n"},
    {.Option = &kTransliterate,
     .Text = "Compares a text listing with its text with the accents and other marks\n"
             "taken off its letters, as *text --transliterate* made it; the places\n"
             "named stay those of the file. Only for a text given to *--from*.\n"},
};

// The entries stand in another order than kPrepareOptions, which does no harm as they are paired
// by address. Three of them share kFraming, and the one for kOffsetX covers kOffsetY through Also.
// The numbers under --fit come from the smaller of two whole quotients: a 20 x 20 icon fits 4
// times across 84 and 2 times down 48, so it grows by 2 to 40 x 40.
constexpr ManualEntry kPrepareManual[] = {
    {.Option = &kPrepareOutput,
     .Text = "The bitmap to write, with the extension \".bmp\" in lower case; it is\n"
             "needed.\n"},
    {.Option = &kFraming,
     .Name = "--fit",
     .Text = "Shows the whole picture, its shape kept, centred on the background. A\n"
             "picture no larger than the display is grown by the largest whole number\n"
             "that fits, so that each pixel becomes a square of dots with sharp edges\n"
             "(an 84 x 48 picture gives its own pixels, a 20 x 20 icon 40 x 40); a\n"
             "whole-number *--zoom* keeps the squares whole. This is the default.\n"},
    {.Option = &kFraming,
     .Name = "--fill",
     .Text = "Covers the display and cuts off what overhangs, evenly on both sides.\n"},
    {.Option = &kFraming,
     .Name = "--stretch",
     .Text = "Brings the width and the height each to the display's, giving up the\n"
             "picture's shape.\n"},
    {.Option = &kKeepTones,
     .Text = "Keeps the picture's own tones. Without it, the framed picture's tones\n"
             "are stretched to the display's: its dark tones and its light tones are\n"
             "told apart as a quantisation to two colours tells them (each side's mean\n"
             "grey, split halfway between the two), and those two means become black\n"
             "and white, the greys between them spread evenly, by at most eight times\n"
             "as steep; a picture of one tone is left as it is. *--brightness*,\n"
             "*--contrast* and the threshold act after the stretch.\n"},
    {.Option = &kThreshold,
     .Text = "The dots darker than _PERCENT_ of white, %min% to %max%, become set bits, dark\n"
             "dots on the display; 50 unless given. With neither *--threshold* nor\n"
             "*--dither*, prepare picks the method from the picture and prints on\n"
             "standard error which it picked and the options that give it: a drawing,\n"
             "whose two tones lie far apart with nine in ten of its pixels within an\n"
             "eighth of the way of one of them, is cut at 50 % so that its edges stay\n"
             "clean; any other picture, a photo's many tones, is dithered with\n"
             "*atkinson*.\n"},
    {.Option = &kDither,
     .Text = "Spreads the greys instead of cutting them at the threshold:\n"
             "*floyd-steinberg* and *atkinson* diffuse the error (Atkinson keeps dark\n"
             "and light areas clean), *ordered* uses an 8 x 8 matrix, which the\n"
             "threshold moves.\n"},
    {.Option = &kInvert, .Text = "Sets the light dots instead of the dark ones.\n"},
    {.Option = &kBackground,
     .Text = "What transparent parts are laid on, and what shows where the framed\n"
             "picture leaves the display uncovered: *white*, unless given, or *black*.\n"},
    {.Option = &kZoom,
     .Text = "Scales the framed picture about the display's centre, from %min% to %max%;\n"
             "100 unless given. Above 100 a part of it fills the display; below, it\n"
             "lies smaller on the background.\n"},
    {.Option = &kOffsetX,
     .Also = &kOffsetY,
     .Text = "Moves the framed picture by whole dots, right and down, or left and up\n"
             "for a negative number, %min% to %max%; what it uncovers is the background.\n"},
    {.Option = &kRotate,
     .Text = "Turns the picture clockwise by 90, 180 or 270 degrees before it is framed,\n"
             "so that *--fit* and *--fill* frame it turned.\n"},
    {.Option = &kMirror, .Text = "Swaps the picture's left and right, after *--rotate*.\n"},
    {.Option = &kBrightness,
     .Text = "Adds N hundredths of white to each dot, %min% (all black) to %max% (all\n"
             "white); 0 unless given.\n"},
    {.Option = &kContrast,
     .Text = "Steepens the greys about mid grey, up to four times at %max%, or flattens\n"
             "them, to one grey at %min%; 0 unless given.\n"},
    {.Option = &kThinLines,
     .Text = "Each dot takes the darkest of the pixels whose centres it holds rather\n"
             "than their mean, so that a line thinner than a dot stays dark rather\n"
             "than fading into the light around it.\n"},
    {.Option = &kFrame,
     .Text = "Takes frame N of an animation (GIF, WebP) or page N of a document (TIFF,\n"
             "HEIF), counted from 1, each frame as the animation shows it, drawn over\n"
             "what the frames before it left; 1 unless given. A number past the frames\n"
             "the file holds is refused, with how many it holds.\n"},
    {.Option = &kFrames,
     .Text = "Writes a bitmap of every frame or page, each as *--frame* _N_ alone would\n"
             "make it: for *-o* _NAME.bmp_, _NAME-01.bmp_, _NAME-02.bmp_ and so on, a\n"
             "picture of one frame too, and prints their names on standard output, one\n"
             "a line, in order. A listing holds at most 46 images, and a picture of\n"
             "more frames is refused before anything is read of them, its frames\n"
             "counted from its header and structure. An animation is decoded once,\n"
             "from its first frame to its last, within one budget of time and memory\n"
             "for the whole run. Bitmaps of an earlier run beyond the frames the\n"
             "picture holds are refused, with the *rm* that removes them. Every frame\n"
             "is read, and every bitmap made ready beside its name, before any of them\n"
             "takes its place; then they take their places as one, and a failure on\n"
             "the way gives those placed so far their earlier files back: all are new,\n"
             "or all as they were. Only a kill while they take their places can leave\n"
             "some new and the rest as they were, with the earlier files of the new\n"
             "ones beside them as _.tavrik-_ files. _NAME_ may not be empty. Not with\n"
             "*--frame*.\n"},
};

// Kept apart from the commands' tables because these options belong to the program. Its entries
// match kProgramOptions one for one, and an option added there needs its text here.
constexpr ManualEntry kProgramManual[] = {
    {.Option = &kHelp,
     .Text = "Prints the usage and what each command does on standard output. After a\n"
             "command, as in *tavrik-cli image --help*, it prints that command's usage\n"
             "alone: its form, what it does, each of its options by all its names, and\n"
             "its exit status.\n"},
    {.Option = &kVersion, .Text = "Prints the program's name and version on standard output.\n"},
};

// The lists hold pointers and not copies, because a manual entry names its option by address. A
// copied declaration with the same names would be another option to ManualOf, and its text would
// not be found.
constexpr const OptionDeclaration* kImageOptions[] = {&kOutput, &kFormat,  &kAddress, &kProgmem,
                                                      &kCName,  &kDepfile, &kAsIs};
// The first six are the very objects image lists, so the two commands take them with the same
// values and limits. What differs is what follows: checks of the codes and changes to the text in
// place of --as-is.
constexpr const OptionDeclaration* kTextOptions[] = {&kOutput,  &kFormat, &kAddress,       &kProgmem,     &kCName,
                                                     &kDepfile, &kStrict, &kTransliterate, &kNoFinalBreak};
constexpr const OptionDeclaration* kPreviewOptions[] = {&kPreviewOutput, &kScale, &kBatch, &kFrom, &kTransliterate};
// The usage's order matters beyond this table: PrepareOptions is declared to write its options in
// that order, so a move here calls for a look at that function too.
constexpr const OptionDeclaration* kPrepareOptions[] = {
    &kPrepareOutput, &kFraming,   &kZoom,      &kOffsetX, &kOffsetY, &kRotate,     &kMirror, &kBrightness, &kContrast,
    &kThinLines,     &kKeepTones, &kThreshold, &kDither,  &kInvert,  &kBackground, &kFrame,  &kFrames};
// Taken without a command. Adding an option here makes it the program's own, described in
// kProgramManual and not in a command's table.
constexpr const OptionDeclaration* kProgramOptions[] = {&kHelp, &kVersion};

// The order counts: the static assertion on the help reads prepare as kCommands[4], so a command
// put before it shifts that index. FailsOn is given for check and preview, whose exit status 1 can
// also mean that a fault or mismatch was found in what they read. The check command has neither
// Options nor Manual. The closing part of text's help also speaks for image, so a change to the
// options they share belongs there once.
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
             "does, without those checks or the warning.\n",
     .Manual = kImageManual},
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
             "\"OUT: IN...\" for GNU make and Ninja along with OUT.\n",
     .Manual = kTextManual},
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
             "text as text --transliterate folds it.\n",
     .Manual = kPreviewManual},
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
             "46: NAME-01.bmp, NAME-02.bmp ... for -o NAME.bmp.\n",
     .Manual = kPrepareManual},
};

// Whether `text` gives `number` right after `lead`: a sentence that names a
// constant is held to it.
constexpr bool SaysNumber(std::string_view text, std::string_view lead, int number) {
    // A digit's place in this string is its value, which lets one find both test a character and
    // convert it within a constant expression.
    std::string_view digits = "0123456789";
    // Goes on to later places where the lead occurs, as the same words may come earlier before
    // something other than the number. A lead that was found lies within the text, so the substr
    // below starts at its end at the furthest and cannot throw.
    for (std::size_t at = text.find(lead); at != std::string_view::npos; at = text.find(lead, at + 1)) {
        std::string_view rest = text.substr(at + lead.size());
        // Both start afresh for each place found, so digits after one lead are not added to those
        // after another.
        int value = 0;
        std::size_t length = 0;
        // Reads the whole run of digits: "46:" gives 4, then 4 x 10 + 6 = 46, and stops at the
        // colon. A text saying 460 therefore gives 460 and is not taken for 46. A run too long for
        // int overflows, which a constant expression does not allow, so the build stops.
        for (; length < rest.size() && digits.find(rest[length]) != std::string_view::npos; ++length)
            value = value * 10 + static_cast<int>(digits.find(rest[length]));
        // Without the test on length, a lead followed by a word would leave value at 0 and pass as
        // saying the number 0.
        if (length > 0 && value == number) return true;
    }
    // Also the answer when the lead does not occur at all, so rewording a checked sentence fails
    // the build until its assertion is changed with it.
    return false;
}
// Gives the text of the first entry whose Option is this very object. For kFraming that is the
// entry of --fit, the first of its three, and for kOffsetY there is none, as Also is not looked
// at.
constexpr std::string_view ManualOf(std::span<const ManualEntry> manual, const OptionDeclaration& option) {
    for (const ManualEntry& entry : manual)
        if (entry.Option == &option) return entry.Text;
    // An option without an entry gives an empty text, in which SaysNumber finds no number, so an
    // assertion on it fails and does not pass unnoticed.
    return {};
}
// The lead ends in a newline because the help breaks its line between "up to" and 46; wrapping
// that sentence elsewhere fails the build although the number is right. It holds while
// kImagesPerListing is 46.
static_assert(SaysNumber(kCommands[4].Help, "up to\n", kImagesPerListing), "the frames a listing holds");
// The same number in the manual's sentence "A listing holds at most 46 images". The lead includes
// the space before the digits, since the digits must follow it directly.
static_assert(SaysNumber(ManualOf(kPrepareManual, kFrames), "at most ", kImagesPerListing),
              "the frames a listing holds");

// Ties the tables together by reference, so they have to be declared before it and live as long as
// it does. The epilogue makes promises for every command: status 1 with no file changed on a
// failure, 2 for a wrong command line, and no effect of warnings. A new command has to keep them.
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
    .Manual = kProgramManual,
};

}  // namespace

// The way out of the unnamed namespace for all the tables above. The reference is to a constant
// built at compile time, so it is valid for the whole run, even while other objects are being
// initialised before main, and a caller neither copies nor frees it.
const ProgramDeclaration& TavrikCliInterface() { return kTavrikCli; }

}  // namespace tavrik
