// tavrik-cli: the form driven from a build script. It runs the same commands a
// user gives in the window and writes the same files.
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/tavrik.h"
#include "toolkit/application.h"
#include "toolkit/runtime.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

const char kUsage[] =
    "Usage: tavrik-cli image [-o FILE] BITMAP...\n"
    "       tavrik-cli text [-o FILE] TEXT\n"
    "       tavrik-cli --help | --version\n"
    "\n"
    "image  opens and adds each 84 x 48 one-bit bitmap (.bmp) in turn, then saves\n"
    "       the listing as Intel HEX to temp.hex in the current folder, or to FILE.\n"
    "text   opens a text (.txt) and saves its 8192-byte image of display codes as\n"
    "       Intel HEX to text.hex in the current folder, or to FILE.\n"
    "\n"
    "On a failure the error is printed, the exit status is 1 and no file is written\n"
    "or changed; a wrong command line exits with 2.\n";

struct Request {
    std::string command;
    std::string output;
    std::vector<std::string> files;
};

int UsageError(const std::string& problem) {
    std::cerr << "tavrik-cli: " << problem << "\n" << kUsage;
    return kUsageError;
}

// Runs each step as the window's message loop would; the first error ends the
// conversion with the error box's text.
class Driver {
public:
    explicit Driver(const char* executable) : app_(executable) {}

    bool Run(const std::function<void()>& handler) {
        if (const auto box = app_.Dispatch(handler)) {
            std::cerr << box->Text << "\n";
            return false;
        }
        return true;
    }

    // Opens `file` through the form's own Open command, as if chosen in the dialog.
    bool Open(const std::string& file, const char* wantedExt, const char* kind) {
        if (tavrik::ExtractFileExt(file) != wantedExt) {
            std::cerr << tavrik::ErrorBoxText("Cannot convert \"" + file + "\": a " + kind + " must have the extension \"" +
                                              wantedExt + "\", written in lower case")
                      << "\n";
            return false;
        }
        form_.OpenDialog1.Chooser = [file](const tavrik::TOpenDialog&) { return file; };
        return Run([this] { form_.open1Click(); });
    }

    tavrik::TTavrik& Form() { return form_; }

private:
    tavrik::TApplication app_;
    tavrik::TTavrik form_;
};

int ConvertImages(Driver& driver, const Request& request) {
    tavrik::TTavrik& form = driver.Form();
    if (!request.output.empty()) form.ImageListingName = request.output;
    if (!driver.Run([&] { form.FormCreate(); })) return kFailed;
    for (const std::string& file : request.files) {
        if (!driver.Open(file, ".bmp", "bitmap")) return kFailed;
        if (!driver.Run([&] { form.Button1Click(); })) return kFailed;
    }
    return driver.Run([&] { form.Speed2Click(); }) ? 0 : kFailed;
}

int ConvertText(Driver& driver, const Request& request) {
    tavrik::TTavrik& form = driver.Form();
    if (!request.output.empty()) form.TextListingName = request.output;
    if (!driver.Run([&] { form.FormCreate(); })) return kFailed;
    if (!driver.Open(request.files.front(), ".txt", "text")) return kFailed;
    return driver.Run([&] { form.Speed2Click(); }) ? 0 : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return UsageError("no command given");
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (args[0] == "--version") {
        std::cout << "tavrik-cli " TAVRIK_VERSION "\n";
        return 0;
    }

    Request request{args[0], {}, {}};
    if (request.command != "image" && request.command != "text")
        return UsageError("unknown command \"" + request.command + "\"");
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "-o" || arg == "--output")) {
            if (i + 1 == args.size() || args[i + 1].empty()) return UsageError(arg + " needs a file name");
            if (!request.output.empty()) return UsageError("the output file is given twice");
            request.output = args[++i];
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option \"" + arg + "\"");
        } else {
            request.files.push_back(arg);
        }
    }
    if (request.files.empty()) return UsageError("no input file given");
    if (request.command == "text" && request.files.size() != 1) return UsageError("text takes exactly one file");

    Driver driver(argv[0]);
    return request.command == "image" ? ConvertImages(driver, request) : ConvertText(driver, request);
}
