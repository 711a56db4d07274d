// tavrik-cli: the form driven from a build script, and the checks to run on a
// listing before it is flashed.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/check.h"
#include "cli/convert.h"
#include "cli/preview_command.h"
#include "cli/report.h"
#include "cli/terminal_text.h"
#include "toolkit/warnings.h"

namespace {

constexpr int kUsageError = 2;

const char kUsage[] =
    "Usage: tavrik-cli image [-o FILE] [--format hex|bin|c] [--as-is] BITMAP...\n"
    "       tavrik-cli text [-o FILE] [--format hex|bin|c] TEXT\n"
    "       tavrik-cli check LISTING.hex\n"
    "       tavrik-cli preview LISTING.hex [-o PICTURE.png] [--scale N] [--batch N] [--from BITMAP]...\n"
    "       tavrik-cli --help | --version\n"
    "\n"
    "image    opens and adds each 84 x 48 one-bit bitmap (.bmp) in turn, then saves\n"
    "         the listing as Intel HEX to temp.hex in the current folder, or to FILE.\n"
    "         A bitmap that is not 84 x 48 at one bit per pixel, uncompressed and\n"
    "         bottom row first is refused, as its listing would garble it; --as-is\n"
    "         takes its bytes as the window does.\n"
    "text     opens a text (.txt) and saves its 8192-byte image of display codes as\n"
    "         Intel HEX to text.hex in the current folder, or to FILE.\n"
    "         --format bin writes the bytes alone (temp.bin, text.bin), --format c a C\n"
    "         header with one array per image (temp.h, text.h).\n"
    "check    reads an Intel HEX file strictly and prints its batches, address ranges\n"
    "         and 504-byte images, or the first fault with its line.\n"
    "preview  shows every 504-byte image of a listing as the display will show it:\n"
    "         in the terminal, or as a PNG with -o (N pixels a dot, 8 unless --scale).\n"
    "         --batch N shows only the images after the (N-1)th end-of-file record;\n"
    "         --from, once per image, puts the source bitmap beside it and says\n"
    "         whether every dot matches.\n"
    "\n"
    "On a failure the error is printed, the exit status is 1 and no file is written\n"
    "or changed; check and preview exit with 1 on a fault or a mismatch too. A wrong\n"
    "command line exits with 2.\n";

int UsageError(const std::string& problem) {
    std::cerr << "tavrik-cli: " << tavrik::OneLine(problem) << "\n" << kUsage;
    return kUsageError;
}

// Walks the arguments after the command: options with their values, and files.
class Arguments {
public:
    explicit Arguments(std::vector<std::string> args) : args_(std::move(args)) {}

    bool Next() { return ++at_ < args_.size(); }
    const std::string& Current() const { return args_[at_]; }
    bool IsOption(const std::string& name) const {
        if (ended_) return false;
        return Current() == name || (name.starts_with("--") && Current().starts_with(name + "="));
    }
    bool EndsOptions() {
        if (ended_ || Current() != "--") return false;
        return ended_ = true;
    }
    bool LooksLikeOption() const { return !ended_ && Current().size() > 1 && Current()[0] == '-'; }
    // The option's value, from "--name=value" or the next argument.
    std::optional<std::string> Value() {
        if (const auto eq = Current().find('='); Current().starts_with("--") && eq != std::string::npos)
            return Current().substr(eq + 1);
        if (at_ + 1 == args_.size()) return std::nullopt;
        return args_[++at_];
    }

private:
    std::vector<std::string> args_;
    std::size_t at_ = 0;
    bool ended_ = false;
};

std::optional<int> Number(const std::string& text) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(text);
}

// Takes the value of -o into `output`; what is wrong with it, if anything.
std::optional<std::string> TakeOutput(Arguments& args, const std::string& option, std::string& output) {
    const auto value = args.Value();
    if (!value || value->empty()) return option + " needs a file name";
    if (!output.empty()) return "the output file is given twice";
    output = *value;
    return std::nullopt;
}

int Convert(const std::string& executable, const std::string& command, Arguments args) {
    tavrik::ConvertRequest request;
    bool formatGiven = false;
    while (args.Next()) {
        const std::string option = args.Current();
        if (args.EndsOptions()) continue;
        if (args.IsOption("-o") || args.IsOption("--output")) {
            if (const auto problem = TakeOutput(args, option, request.Output)) return UsageError(*problem);
        } else if (command == "image" && args.IsOption("--as-is")) {
            request.AsIs = true;
        } else if (args.IsOption("--format")) {
            const auto value = args.Value();
            if (formatGiven) return UsageError("the format is given twice");
            formatGiven = true;
            if (value == "hex")
                request.Form = tavrik::OutputForm::Hex;
            else if (value == "bin")
                request.Form = tavrik::OutputForm::Binary;
            else if (value == "c")
                request.Form = tavrik::OutputForm::CHeader;
            else
                return UsageError("--format takes hex, bin or c");
        } else if (args.LooksLikeOption()) {
            return UsageError("unknown option \"" + option + "\"");
        } else {
            request.Files.push_back(option);
        }
    }
    if (request.Files.empty()) return UsageError("no input file given");
    if (command == "text" && request.Files.size() != 1) return UsageError("text takes exactly one file");
    return command == "image" ? tavrik::ConvertImages(executable, request, std::cerr)
                              : tavrik::ConvertText(executable, request, std::cerr);
}

int Check(const std::string& executable, Arguments args) {
    std::vector<std::string> files;
    while (args.Next()) {
        if (args.EndsOptions()) continue;
        if (args.LooksLikeOption()) return UsageError("unknown option \"" + args.Current() + "\"");
        files.push_back(args.Current());
    }
    if (files.size() != 1) return UsageError("check takes exactly one file");
    std::ostringstream report;
    const int status = tavrik::CheckListing(executable, files.front(), report, std::cerr);
    return tavrik::WriteToStandardOutput(report.str(), std::cerr) ? status : 1;
}

int Preview(const std::string& executable, Arguments args) {
    tavrik::PreviewRequest request;
    std::vector<std::string> files;
    bool scaleGiven = false;
    while (args.Next()) {
        const std::string option = args.Current();
        if (args.EndsOptions()) continue;
        if (args.IsOption("-o") || args.IsOption("--output")) {
            if (const auto problem = TakeOutput(args, option, request.Png)) return UsageError(*problem);
        } else if (args.IsOption("--batch")) {
            const auto n = Number(args.Value().value_or(""));
            if (!n || *n < 1) return UsageError("--batch takes a batch number, counted from 1");
            if (request.Batch != 0) return UsageError("the batch is given twice");
            request.Batch = *n;
        } else if (args.IsOption("--scale")) {
            const auto n = Number(args.Value().value_or(""));
            if (!n || *n < tavrik::kMinScale || *n > tavrik::kMaxScale)
                return UsageError("--scale takes a number of pixels a dot, 1 to 32");
            if (scaleGiven) return UsageError("the scale is given twice");
            scaleGiven = true;
            request.Scale = *n;
        } else if (args.IsOption("--from")) {
            const auto value = args.Value();
            if (!value || value->empty()) return UsageError("--from needs a bitmap");
            request.From.push_back(*value);
        } else if (args.LooksLikeOption()) {
            return UsageError("unknown option \"" + option + "\"");
        } else {
            files.push_back(option);
        }
    }
    if (files.size() != 1) return UsageError("preview takes exactly one listing");
    if (scaleGiven && request.Png.empty()) return UsageError("--scale is for a PNG picture: give -o PICTURE.png");
    request.Listing = files.front();
    std::ostringstream report;
    const int status = tavrik::PreviewListing(executable, request, report, std::cerr);
    return tavrik::WriteToStandardOutput(report.str(), std::cerr) ? status : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe on standard output is then a failed write, reported as one.
    std::signal(SIGPIPE, SIG_IGN);
    tavrik::SetWarningHandler(
        [](const std::string& text) { std::cerr << "Warning: " << tavrik::OneLine(text) << "\n"; });
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return UsageError("no command given");
    const std::string command = args[0];
    if (command == "--help" || command == "-h") return tavrik::WriteToStandardOutput(kUsage, std::cerr) ? 0 : 1;
    if (command == "--version")
        return tavrik::WriteToStandardOutput("tavrik-cli " TAVRIK_VERSION "\n", std::cerr) ? 0 : 1;
    const std::string executable = argv[0];
    Arguments rest(std::move(args));
    if (command == "image" || command == "text") return Convert(executable, command, std::move(rest));
    if (command == "check") return Check(executable, std::move(rest));
    if (command == "preview") return Preview(executable, std::move(rest));
    return UsageError("unknown command \"" + command + "\"");
}
