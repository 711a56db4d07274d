// tavrik-prepare: `tavrik-cli prepare`, which runs it, in a program of its
// own, so that only this command loads the imaging library.
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "prepare/prepare_command.h"
#include "toolkit/runtime.h"

namespace {

using tavrik::UsageError;

std::optional<tavrik::Dither> DitherNamed(const std::string& name) {
    if (name == "floyd-steinberg") return tavrik::Dither::FloydSteinberg;
    if (name == "atkinson") return tavrik::Dither::Atkinson;
    if (name == "ordered") return tavrik::Dither::Ordered;
    return std::nullopt;
}

int Prepare(const std::string& executable, tavrik::Arguments args) {
    tavrik::PrepareRequest request;
    std::vector<std::string> files;
    bool framed = false, thresholdGiven = false, ditherGiven = false;
    while (args.Next()) {
        const std::string option = args.Current();
        if (args.EndsOptions()) continue;
        if (args.IsOption("-o") || args.IsOption("--output")) {
            if (const auto problem = tavrik::TakeOutput(args, option, request.Output)) return UsageError(*problem);
        } else if (args.IsFlag("--fit") || args.IsFlag("--fill") || args.IsFlag("--stretch")) {
            if (framed) return UsageError("give one of --fit, --fill and --stretch");
            framed = true;
            request.Frame = option == "--fit"    ? tavrik::Framing::Fit
                            : option == "--fill" ? tavrik::Framing::Fill
                                                 : tavrik::Framing::Stretch;
        } else if (args.IsOption("--threshold")) {
            const auto n = tavrik::Number(args.Value().value_or(""));
            if (!n || *n > 100) return UsageError("--threshold takes a percentage of white, 0 to 100");
            if (thresholdGiven) return UsageError("the threshold is given twice");
            thresholdGiven = true;
            request.Halftone.ThresholdPercent = *n;
        } else if (args.IsOption("--dither")) {
            const auto method = DitherNamed(args.Value().value_or(""));
            if (!method) return UsageError("--dither takes floyd-steinberg, atkinson or ordered");
            if (ditherGiven) return UsageError("the dither is given twice");
            ditherGiven = true;
            request.Halftone.Method = *method;
        } else if (args.IsFlag("--invert")) {
            request.Halftone.Invert = true;
        } else if (args.LooksLikeOption()) {
            return UsageError("unknown option \"" + option + "\"");
        } else {
            files.push_back(option);
        }
    }
    if (files.size() != 1) return UsageError("prepare takes exactly one picture");
    if (request.Output.empty()) return UsageError("prepare needs -o BITMAP.bmp, the bitmap to write");
    // The window and `image` take only this extension.
    if (tavrik::ExtractFileExt(request.Output) != ".bmp")
        return UsageError("the bitmap prepare writes must have the extension \".bmp\", written in lower case");
    request.Picture = files.front();
    return tavrik::PreparePicture(executable, request, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    tavrik::SetUpProcess();
    std::vector<std::string> args(argv + 1, argv + argc);
    // Started by tavrik-cli, with its own arguments.
    if (args.empty() || args.front() != "prepare") return UsageError("tavrik-prepare is run by tavrik-cli prepare");
    return Prepare(argv[0], tavrik::Arguments(std::move(args)));
}
