#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "command/exit_status.h"
#include "conversion/output_forms.h"

namespace tavrik {

struct ConvertRequest {
    std::string Output;   // empty: the form's default name for the chosen form; "-": standard output
    std::string Depfile;  // empty: none; else where the Make-style dependency line goes
    std::vector<std::string> Files;
    OutputForm Form = OutputForm::Hex;
    std::uint32_t Address = 0;   // where the records start; the window's listings start at 0
    bool Progmem = false;        // a C header's arrays in AVR flash
    std::string CName;           // a C header's names; empty: the form's own
    bool AsIs = false;           // take a bitmap's bytes as the window does, even where they garble its picture
    bool Strict = false;         // a text that the display will not show as written is an error
    bool Transliterate = false;  // take the marks off letters before the codes are drawn
    bool NoFinalBreak = false;   // leave out one line break that ends the text
};

// The form's own commands on the files, as a user would give them in the
// window: Open and ADD for each bitmap, then SAVE; Open and SAVE for a text. An
// Intel HEX listing is the window's file byte for byte; the other forms hold the
// same bytes; under Address, all of them that much higher, a listing that would
// pass 64 KiB refused before anything is done. A bitmap whose listing would not show its picture is refused
// before anything is done, unless AsIs. What of a text the display will not show
// as written is warned of, an error under Strict. Returns the exit status;
// errors and warnings go to `err`.
ExitStatus ConvertImages(const std::string& executable, const ConvertRequest& request, std::ostream& err);
ExitStatus ConvertText(const std::string& executable, const ConvertRequest& request, std::ostream& err);

}  // namespace tavrik
