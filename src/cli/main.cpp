// tavrik-cli: the form driven from a build script, and the checks to run on a
// listing before it is flashed.
#include <iostream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/convert.h"
#include "cli/prepare_program.h"
#include "cli/preview_command.h"
#include "command/arguments.h"
#include "command/exit_status.h"
#include "command/process.h"
#include "command/standard_streams.h"
#include "command/tavrik_cli_interface.h"
#include "command/usage_error.h"
#include "command/usage_text.h"
#include "conversion/check.h"

namespace {

using tavrik::ExitStatus;
using tavrik::ParsedArguments;
using tavrik::UsageError;

// Each name but "bin" and "c" gives Hex, without an error, so a further format needs a line here
// or it would silently come out as Intel HEX.
tavrik::OutputForm FormNamed(const std::string& name) {
    if (name == "bin") return tavrik::OutputForm::Binary;
    if (name == "c") return tavrik::OutputForm::CHeader;
    return tavrik::OutputForm::Hex;
}

// What image and text take alike; an image header's arrays are numbered.
tavrik::ConvertRequest ConvertRequestOf(const ParsedArguments& args, bool numberedArrays) {
    // Rules that tie one option to another are checked while the request is filled, so a
    // contradictory command line throws before ConvertImages or ConvertText opens a file.
    tavrik::ConvertRequest request;
    request.Output = args.Value("-o");
    request.Depfile = args.Value("--depfile");
    request.Form = FormNamed(args.Value("--format", "hex"));
    // Address 0 leaves the listing as the form saved it; the conversion rebases it only for
    // another value.
    request.Address = args.Address("--address", 0);
    request.Files = args.Files();
    // ConvertText takes the first file without looking, so an empty list has to stop here.
    if (request.Files.empty()) throw UsageError("no input file given");
    // A dependency rule needs a target before its colon. An empty Output passes, since the
    // conversion then picks a default file name.
    if (!request.Depfile.empty() && request.Output == tavrik::kStandardStream)
        throw UsageError("--depfile names the output, and standard output has no name: give -o FILE");
    for (const char* option : {"--progmem", "--c-name"})
        if (args.Has(option) && request.Form != tavrik::OutputForm::CHeader)
            throw UsageError(std::string(option) + " is for a C header: give --format c");
    request.Progmem = args.Has("--progmem");
    request.CName = args.Value("--c-name");
    // The name is checked only when the option is present, because an empty CName otherwise stands
    // for the form's own names.
    const std::string fault = args.Has("--c-name") ? tavrik::CNameFault(request.CName, numberedArrays) : "";
    if (!fault.empty()) throw UsageError("--c-name " + fault);
    return request;
}

ExitStatus Image(const std::string& executable, const ParsedArguments& args) {
    // True because image arrays carry numbers, which the check of --c-name has to allow for; Text
    // passes false.
    tavrik::ConvertRequest request = ConvertRequestOf(args, true);
    request.AsIs = args.Has("--as-is");
    return tavrik::ConvertImages(executable, request, std::cerr);
}

ExitStatus Text(const std::string& executable, const ParsedArguments& args) {
    tavrik::ConvertRequest request = ConvertRequestOf(args, false);
    // No file at all was refused by ConvertRequestOf, so this catches two or more.
    if (request.Files.size() != 1) throw UsageError("text takes exactly one file");
    request.Strict = args.Has("--strict");
    request.Transliterate = args.Has("--transliterate");
    request.NoFinalBreak = args.Has("--no-final-break");
    return tavrik::ConvertText(executable, request, std::cerr);
}

// A report that cannot be written whole fails the command.
ExitStatus Reported(const std::ostringstream& report, ExitStatus status) {
    return tavrik::WriteToStandardOutput(report.str(), std::cerr) ? status : ExitStatus::Failed;
}

ExitStatus Check(const std::string& executable, const ParsedArguments& args) {
    if (args.Files().size() != 1) throw UsageError("check takes exactly one file");
    std::ostringstream report;
    // Reported holds the report by reference and reads it only in its body, after CheckListing has
    // filled it and returned its status.
    return Reported(report, tavrik::CheckListing(executable, args.Files().front(), report, std::cerr));
}

ExitStatus Preview(const std::string& executable, const ParsedArguments& args) {
    tavrik::PreviewRequest request;
    request.Png = args.Value("-o");
    // The request's own initial values serve as the defaults, so they are set in PreviewRequest
    // alone.
    request.Batch = args.Number("--batch", request.Batch);
    request.Scale = args.Number("--scale", request.Scale);
    request.From = args.Values("--from");
    if (args.Files().size() != 1) throw UsageError("preview takes exactly one listing");
    if (args.Has("--scale") && request.Png.empty())
        throw UsageError("--scale is for a PNG picture: give -o PICTURE.png");
    request.Transliterate = args.Has("--transliterate");
    // Exactly one --from is needed, and the ending is compared with case: "a.txt" passes, while
    // "a.bmp", "A.TXT" or two texts are refused.
    if (request.Transliterate && (request.From.size() != 1 || !request.From.front().ends_with(".txt")))
        throw UsageError("--transliterate is for a text listing compared with its text: give --from TEXT.txt");
    request.Listing = args.Files().front();
    std::ostringstream report;
    return Reported(report, tavrik::PreviewListing(executable, request, report, std::cerr));
}

using Runner = ExitStatus (*)(const std::string& executable, const ParsedArguments& args);

// Takes a command already found among the declared ones. One declared without a line here ends in
// the logic_error, a mistake in the program and not in its use; "prepare" never gets this far, as
// Run handles it first.
Runner RunnerOf(const std::string& command) {
    if (command == "image") return Image;
    if (command == "text") return Text;
    if (command == "check") return Check;
    if (command == "preview") return Preview;
    throw std::logic_error("tavrik-cli runs no command " + command);
}

// Takes argv[0] as the executable, argv[1] as the command or a program option, and the rest as the
// command's arguments. A UsageError thrown here or in a runner is left to the caller.
ExitStatus Run(const std::vector<std::string>& argv) {
    const tavrik::ProgramDeclaration& program = tavrik::TavrikCliInterface();
    if (argv.size() < 2) throw UsageError("no command given");
    const std::string& command = argv[1];
    if (const auto* option = tavrik::FindOption(program.Options, command)) {
        // The declaration's first name is compared, not what was typed, so another spelling of the
        // option acts alike. An option other than help prints the version.
        const bool help = option->Names.front() == "--help";
        const std::string shown = help ? tavrik::UsageText(program) : "tavrik-cli " TAVRIK_VERSION "\n";
        return tavrik::ExitStatusOf(tavrik::WriteToStandardOutput(shown, std::cerr));
    }
    const tavrik::CommandDeclaration* declared = tavrik::FindCommand(program, command);
    if (!declared)
        throw UsageError("unknown command \"" + command + "\"" + tavrik::UnknownCommandHint(program, command));
    // The size check above makes this offset valid; with just a command the span is empty.
    const auto args = std::span(argv).subspan(2);
    // Help is answered before the arguments are parsed, so asking for it with "image" does not
    // fail for want of an input file.
    if (tavrik::AsksForHelp(program, *declared, args))
        return tavrik::ExitStatusOf(tavrik::WriteToStandardOutput(tavrik::CommandUsage(program, *declared), std::cerr));
    // Only the program of its own loads the imaging library, and reads the options.
    if (command == "prepare") return tavrik::RunPrepareProgram(argv, std::cerr);
    return RunnerOf(command)(argv[0], ParsedArguments(*declared, args));
}

}  // namespace

// The process is set up before Run can write anything, so that a closed pipe is already reported
// as a failed write.
int main(int argc, char** argv) {
    tavrik::SetUpProcess();
    return tavrik::RunCommandLine(argc, argv, Run);
}
