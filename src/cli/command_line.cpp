/*
 * Holds the parts of command-line handling that the subcommands can share: the usage text, the
 * process set-up and the reading of options. A parser asks Arguments whether the current word is
 * an option, then calls Value, which may step on to the next word. Problems come back as a missing
 * value or a message, not as an exception, and UsageError prints such a message with the usage
 * text.
 */
#include "cli/command_line.h"

#include <csignal>
#include <iostream>

#include "cli/terminal_text.h"
#include "toolkit/warnings.h"

namespace tavrik {

// The figures in this text, such as 84 x 48, 504, 8192 and the defaults 8 and 50, are typed out
// and not built from the constants, so a change to those has to be repeated here.
const char kUsage[] =
    "Usage: tavrik-cli image [-o FILE] [--format hex|bin|c] [--depfile FILE] [--as-is] BITMAP...\n"
    "       tavrik-cli text [-o FILE] [--format hex|bin|c] [--depfile FILE] [--strict] [--transliterate] TEXT\n"
    "       tavrik-cli check LISTING.hex\n"
    "       tavrik-cli preview LISTING.hex [-o PICTURE.png] [--scale N] [--batch N] [--from SOURCE]...\n"
    "       tavrik-cli prepare PICTURE -o BITMAP.bmp [--fit | --fill | --stretch] [--threshold PERCENT]\n"
    "                  [--dither floyd-steinberg|atkinson|ordered] [--invert]\n"
    "       tavrik-cli --help | --version\n"
    "\n"
    "image    opens and adds each 84 x 48 one-bit bitmap (.bmp) in turn, then saves\n"
    "         the listing as Intel HEX to temp.hex in the current folder, or to FILE.\n"
    "         A bitmap that is not 84 x 48 at one bit per pixel, uncompressed and\n"
    "         bottom row first is refused, as its listing would garble it, and so is\n"
    "         a picture of another format: prepare makes one from any picture. A\n"
    "         bitmap whose palette makes its dark pixels clear bits is warned of, as\n"
    "         the display shows it inverted. --as-is takes the bytes as the window\n"
    "         does, without those checks or the warning.\n"
    "text     opens a text (.txt) and saves its 8192-byte image of display codes as\n"
    "         Intel HEX to text.hex in the current folder, or to FILE. Each character\n"
    "         the display's table lacks is warned of as FILE:LINE:COLUMN, with the\n"
    "         code it shows as, and so are line breaks and a text cut at 8192 codes;\n"
    "         --strict makes them errors, and --transliterate takes the accents and\n"
    "         other marks off letters first.\n"
    "         --format bin writes the bytes alone (temp.bin, text.bin), --format c a C\n"
    "         header with one array per image (temp.h, text.h). -o - writes to\n"
    "         standard output; --depfile FILE writes the Make rule \"OUT: IN...\" for\n"
    "         Make and Ninja once OUT is written.\n"
    "check    reads an Intel HEX file strictly (- for standard input, as for\n"
    "         preview) and prints its batches, address ranges and 504-byte\n"
    "         images, or the first fault with its line.\n"
    "preview  shows every 504-byte image of a listing as the display will show it:\n"
    "         in the terminal, or as a PNG with -o (N pixels a dot, 8 unless --scale;\n"
    "         -o - writes it to standard output and the report to standard error).\n"
    "         --batch N shows only the images after the (N-1)th end-of-file record;\n"
    "         --from, once per image, puts the source bitmap beside it and says\n"
    "         whether every dot matches. A text listing is shown as the characters\n"
    "         of its codes; --from TEXT.txt names the first code that differs from\n"
    "         the text's by its line and column.\n"
    "prepare  turns a picture (PNG, JPEG, GIF, WebP, TIFF, a BMP of any kind, and\n"
    "         more) into the 84 x 48 one-bit bitmap that image takes. --fit, the\n"
    "         default, shows the whole picture centred on white; --fill covers the\n"
    "         display and cuts off what overhangs; --stretch gives up its shape.\n"
    "         The dots darker than PERCENT of white (50 unless --threshold) become\n"
    "         set bits, dark dots on the display, or --dither spreads the greys;\n"
    "         --invert sets the light dots instead. Transparent parts are white.\n"
    "\n"
    "The exit status is 0 when the job is done. On a failure the error is printed,\n"
    "the exit status is 1 and no file is written or changed; check and preview exit\n"
    "with 1 on a fault or a mismatch too. A wrong command line exits with 2.\n"
    "Warnings leave the exit status as it is.\n";

void SetUpProcess() {
    // With the signal ignored, writing to a pipe whose reader has gone fails as an ordinary write
    // error that the program can report, where the default action would end the process at once.
    std::signal(SIGPIPE, SIG_IGN);
    // Warnings go to standard error so that they do not mix with a listing or picture written to
    // standard output by "-o -".
    SetWarningHandler([](const std::string& text) { std::cerr << "Warning: " << OneLine(text) << "\n"; });
}

// Only prints and returns the status; the caller has to pass it on as the exit status.
int UsageError(const std::string& problem) {
    std::cerr << "tavrik-cli: " << OneLine(problem) << "\n" << kUsage;
    return kUsageError;
}

// Leaves the position where it is. "--scale" matches both "--scale" and "--scale=4" but not
// "--scaled", because the equals sign must follow the name directly. The joined form is for long
// names only, so "-o=x" is not taken as "-o". After a "--" nothing matches, which lets file names
// begin with a dash.
bool Arguments::IsOption(const std::string& name) const {
    if (ended_) return false;
    return Current() == name || (name.starts_with("--") && Current().starts_with(name + "="));
}

bool Arguments::EndsOptions() {
    if (ended_ || Current() != "--") return false;
    // The assignment is meant: it records the end of the options and returns true. A second "--"
    // fails the test above and is left to be taken as an ordinary argument.
    return ended_ = true;
}

// Call it once IsOption has matched, as it does not check that the current word is an option.
// "--scale=4" gives "4" and stays in place; "--scale 4" gives "4" and moves on to that word, so
// the caller's next step passes it. The split is at the first equals sign, so "--from=a=b" gives
// "a=b", and "--from=" gives an empty text, not a missing one.
std::optional<std::string> Arguments::Value() {
    if (const auto eq = Current().find('='); Current().starts_with("--") && eq != std::string::npos)
        return Current().substr(eq + 1);
    if (at_ + 1 == args_.size()) return std::nullopt;
    // The next word is taken whatever it looks like, which is what lets "-o -" name standard
    // output.
    return args_[++at_];
}

// Takes plain decimal digits only, so signs, spaces and fractions give nothing. The limit of six
// characters keeps the value at 999999 or less, where std::stoi cannot overflow; it counts leading
// zeros too, so "000008" is 8 but "0000008" is refused. Zero passes, and a narrower range is for
// the caller to check.
std::optional<int> Number(const std::string& text) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(text);
}

// Returns the problem in words, or nothing on success; output is changed only on success.
std::optional<std::string> TakeOutput(Arguments& args, const std::string& option, std::string& output) {
    const auto value = args.Value();
    // An empty name is refused because an empty output means "not given yet" to the next test, so
    // a repeated option would otherwise go unnoticed.
    if (!value || value->empty()) return option + " needs a file name";
    if (!output.empty()) return "the output file is given twice";
    output = *value;
    return std::nullopt;
}

}  // namespace tavrik
