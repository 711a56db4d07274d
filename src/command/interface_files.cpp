// Writes what the build makes of tavrik-cli's declaration of its command line:
// the bash completion and the listing of its options that the manual is
// checked against, or, with --manual, the manual page's source with the
// options' entries made from the declaration. A program of the build's own,
// never installed, so that tavrik-cli carries no hidden command for it.
#include <iostream>
#include <string_view>

#include "command/bash_completion.h"
#include "command/exit_status.h"
#include "command/manual_options.h"
#include "command/option_listing.h"
#include "command/tavrik_cli_interface.h"
#include "toolkit/errors.h"
#include "toolkit/runtime.h"
#include "toolkit/safe_file.h"

int main(int argc, char** argv) {
    const bool manual = argc == 4 && std::string_view(argv[1]) == "--manual";
    if (argc != 3 && !manual) {
        std::cerr << "usage: " << argv[0] << " COMPLETION OPTION-LISTING\n"
                  << "       " << argv[0] << " --manual PAGE-SOURCE PAGE\n";
        return static_cast<int>(tavrik::ExitStatus::Usage);
    }
    try {
        if (manual) {
            tavrik::ReplaceFile(
                argv[3], tavrik::ManualWithOptions(tavrik::ReadWholeFile(argv[2]), tavrik::TavrikCliInterface()));
        } else {
            tavrik::ReplaceFile(argv[1], tavrik::BashCompletion(tavrik::TavrikCliInterface()));
            tavrik::ReplaceFile(argv[2], tavrik::OptionListing(tavrik::TavrikCliInterface()));
        }
    } catch (const tavrik::Exception& error) {
        std::cerr << error.Message() << "\n";
        return static_cast<int>(tavrik::ExitStatus::Failed);
    }
    return static_cast<int>(tavrik::ExitStatus::Done);
}
