// tavrik-cli: the form driven from a build script, and the checks to run on a
// listing before it is flashed.
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/check.h"
#include "cli/command_line.h"
#include "cli/convert.h"
#include "cli/prepare_program.h"
#include "cli/preview_command.h"
#include "cli/report.h"

namespace {

using tavrik::Arguments;
using tavrik::Number;
using tavrik::TakeOutput;
using tavrik::UsageError;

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
        } else if (args.IsOption("--depfile")) {
            const auto value = args.Value();
            if (!value || value->empty()) return UsageError("--depfile needs a file name");
            if (!request.Depfile.empty()) return UsageError("the depfile is given twice");
            request.Depfile = *value;
        } else if (command == "text" && args.IsOption("--strict")) {
            request.Strict = true;
        } else if (command == "text" && args.IsOption("--transliterate")) {
            request.Transliterate = true;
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
    if (!request.Depfile.empty() && request.Output == tavrik::kStandardStream)
        return UsageError("--depfile names the output, and standard output has no name: give -o FILE");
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
    tavrik::SetUpProcess();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return UsageError("no command given");
    const std::string command = args[0];
    if (command == "--help" || command == "-h") return tavrik::WriteToStandardOutput(tavrik::kUsage, std::cerr) ? 0 : 1;
    if (command == "--version")
        return tavrik::WriteToStandardOutput("tavrik-cli " TAVRIK_VERSION "\n", std::cerr) ? 0 : 1;
    const std::string executable = argv[0];
    Arguments rest(std::move(args));
    if (command == "image" || command == "text") return Convert(executable, command, std::move(rest));
    if (command == "check") return Check(executable, std::move(rest));
    if (command == "preview") return Preview(executable, std::move(rest));
    if (command == "prepare") return tavrik::RunPrepareProgram(std::vector<std::string>(argv, argv + argc), std::cerr);
    return UsageError("unknown command \"" + command + "\"");
}
