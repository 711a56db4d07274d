// tavrik-prepare: `tavrik-cli prepare`, which runs it, in a program of its
// own, so that only this command loads the imaging library.
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "command/arguments.h"
#include "command/exit_status.h"
#include "command/process.h"
#include "command/tavrik_cli_interface.h"
#include "command/usage_error.h"
#include "prepare/prepare_command.h"
#include "toolkit/runtime.h"

namespace {

using tavrik::ExitStatus;
using tavrik::UsageError;

tavrik::Framing FramingNamed(const std::string& name) {
    if (name == "--fill") return tavrik::Framing::Fill;
    if (name == "--stretch") return tavrik::Framing::Stretch;
    return tavrik::Framing::Fit;
}

tavrik::Dither DitherNamed(const std::string& name) {
    if (name == "floyd-steinberg") return tavrik::Dither::FloydSteinberg;
    if (name == "atkinson") return tavrik::Dither::Atkinson;
    if (name == "ordered") return tavrik::Dither::Ordered;
    return tavrik::Dither::None;
}

ExitStatus Prepare(const std::string& executable, const tavrik::ParsedArguments& args) {
    tavrik::PrepareRequest request;
    request.Output = args.Value("-o");
    request.Frame = FramingNamed(args.Value("--fit"));
    request.Halftone.ThresholdPercent = args.Number("--threshold", request.Halftone.ThresholdPercent);
    request.Halftone.Method = DitherNamed(args.Value("--dither"));
    request.Halftone.Invert = args.Has("--invert");
    if (args.Files().size() != 1) throw UsageError("prepare takes exactly one picture");
    args.CheckRequired();
    // The window and `image` take only this extension.
    if (tavrik::ExtractFileExt(request.Output) != ".bmp")
        throw UsageError("the bitmap prepare writes must have the extension \".bmp\", written in lower case");
    request.Picture = args.Files().front();
    return tavrik::PreparePicture(executable, request, std::cerr);
}

ExitStatus Run(const std::vector<std::string>& argv) {
    // Started by tavrik-cli, with its own arguments.
    if (argv.size() < 2 || argv[1] != "prepare") throw UsageError("tavrik-prepare is run by tavrik-cli prepare");
    const tavrik::CommandDeclaration& prepare = *tavrik::FindCommand(tavrik::TavrikCliInterface(), "prepare");
    return Prepare(argv[0], tavrik::ParsedArguments(prepare, std::span(argv).subspan(2)));
}

}  // namespace

int main(int argc, char** argv) {
    tavrik::SetUpProcess();
    return tavrik::RunCommandLine(argc, argv, Run);
}
