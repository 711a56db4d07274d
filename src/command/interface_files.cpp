// Writes what the build makes of tavrik-cli's declaration of its command line:
// the bash completion, and the listing of its options that the manual is
// checked against. A program of the build's own, never installed, so that
// tavrik-cli carries no hidden command for it.
#include <iostream>

#include "command/bash_completion.h"
#include "command/exit_status.h"
#include "command/option_listing.h"
#include "command/tavrik_cli_interface.h"
#include "toolkit/errors.h"
#include "toolkit/safe_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " COMPLETION OPTION-LISTING\n";
        return static_cast<int>(tavrik::ExitStatus::Usage);
    }
    try {
        tavrik::ReplaceFile(argv[1], tavrik::BashCompletion(tavrik::TavrikCliInterface()));
        tavrik::ReplaceFile(argv[2], tavrik::OptionListing(tavrik::TavrikCliInterface()));
    } catch (const tavrik::Exception& error) {
        std::cerr << error.Message() << "\n";
        return static_cast<int>(tavrik::ExitStatus::Failed);
    }
    return static_cast<int>(tavrik::ExitStatus::Done);
}
