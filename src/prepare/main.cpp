// tavrik-prepare: `tavrik-cli prepare`, which runs it, in a program of its
// own, so that only this command loads the imaging library.
#include <algorithm>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "command/arguments.h"
#include "command/exit_status.h"
#include "command/prepare_choices.h"
#include "command/process.h"
#include "command/tavrik_cli_interface.h"
#include "command/usage_error.h"
#include "prepare/prepare_command.h"
#include "toolkit/runtime.h"

namespace {

using tavrik::ExitStatus;
using tavrik::UsageError;

ExitStatus Prepare(const std::string& executable, const tavrik::ParsedArguments& args) {
    tavrik::PrepareRequest request;
    request.Output = args.Value("-o");
    request.Choices = tavrik::ChoicesOf(args);
    if (args.Files().size() != 1) throw UsageError("prepare takes exactly one picture");
    args.CheckRequired();
    // The window and `image` take only this extension.
    if (tavrik::ExtractFileExt(request.Output) != ".bmp")
        throw UsageError("the bitmap prepare writes must have the extension \".bmp\", written in lower case");
    request.EachFrame = args.Has("--frames");
    if (request.EachFrame && args.Has("--frame"))
        throw UsageError("give --frame N or --frames, not both: --frames makes a bitmap of every frame");
    // "-01.bmp" and on would be taken for options by the `image` that lists them.
    const std::string& output = request.Output;
    if (request.EachFrame && (output == ".bmp" || output.ends_with("/.bmp")))
        throw UsageError(
            "with --frames, -o NAME.bmp needs a NAME before \".bmp\": the bitmaps are NAME-01.bmp, "
            "NAME-02.bmp and on");
    request.Picture = args.Files().front();
    return tavrik::PreparePicture(executable, request, std::cerr);
}

// `tavrik-prepare read PICTURE [--frame N] [--background black]`, which
// tavrik-cli never offers: the preparation window's way to read a picture
// within the same bounds.
ExitStatus Read(const std::string& executable, const tavrik::CommandDeclaration& prepare,
                std::span<const std::string> args) {
    const tavrik::OptionDeclaration* const options[] = {tavrik::FindOption(prepare.Options, "--frame"),
                                                        tavrik::FindOption(prepare.Options, "--background")};
    const tavrik::CommandDeclaration read{.Name = "read", .Operands = "PICTURE", .Options = options};
    const tavrik::ParsedArguments parsed(read, args);
    if (parsed.Files().size() != 1) throw UsageError("read takes exactly one picture");
    return tavrik::WriteWorkingPicture(executable, parsed.Files().front(), parsed.Number("--frame", 1),
                                       tavrik::BackgroundNamed(parsed.Value("--background")), std::cerr);
}

ExitStatus Run(const std::vector<std::string>& argv) {
    const tavrik::CommandDeclaration& prepare = *tavrik::FindCommand(tavrik::TavrikCliInterface(), "prepare");
    const std::span<const std::string> args = std::span(argv).subspan(std::min<std::size_t>(argv.size(), 2));
    if (argv.size() >= 2 && argv[1] == "read") return Read(argv[0], prepare, args);
    // Started by tavrik-cli, with its own arguments.
    if (argv.size() < 2 || argv[1] != "prepare") throw UsageError("tavrik-prepare is run by tavrik-cli prepare");
    return Prepare(argv[0], tavrik::ParsedArguments(prepare, args));
}

}  // namespace

int main(int argc, char** argv) {
    tavrik::SetUpProcess();
    return tavrik::RunCommandLine(argc, argv, Run);
}
