#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// Bytes of a listing at consecutive addresses, with where they came from.
struct DataBlock {
    std::string Source;  // the file that was converted
    std::uint32_t Address = 0;
    std::vector<std::uint8_t> Bytes;
};

enum class OutputForm { Hex, Binary, CHeader };

// The memory's bytes from address 0 to the end of the last block, as the blocks
// (in address order, none overlapping) place them, with 0xFF, what erased EEPROM
// and flash hold, wherever no block lies: a file to write to the memory from its
// start. Blocks from 0 that follow each other give just their bytes.
std::string RawBytes(const std::vector<DataBlock>& blocks);

// A C header with one `static const unsigned char` array per block, named
// `<prefix>_1`, `<prefix>_2` ... (just `<prefix>` for a single text block),
// each with its source, size and addresses in a comment. Static, so that any
// number of files may include it.
struct CHeaderStyle {
    std::string Intro;        // the opening comment's text
    std::string Guard;        // include guard macro
    std::string ArrayPrefix;  // e.g. tavrik_image
    std::string What;         // e.g. "image", "text image"
    bool Numbered = true;
    int BytesPerLine = 12;
    int LinesPerGroup = 7;  // a bank of 84 bytes; 0 for no grouping
    std::string GroupName;  // "bank"
    bool Progmem = false;   // in AVR flash, read with pgm_read_byte()
};
std::string CHeader(const std::vector<DataBlock>& blocks, const CHeaderStyle& style);

// The include guard of a header whose arrays `name` names, made from the
// form's own guard and the name as it is: TAVRIK_IMAGES_H and icons give
// TAVRIK_IMAGES_icons_H, so that the headers of any two names (icons and
// Icons, or images and none), of images or of a text, can be included together.
std::string GuardOfName(std::string_view guard, std::string_view name);

// Why `name` cannot name a header's arrays, after the option's name ("takes
// ..."), or "" when it can. It must be a C identifier that C, C++20 and
// <avr/pgmspace.h> leave free, in flash or not, so that the header compiles
// wherever it is included: no keyword or alternative token, no reserved
// identifier (led by "_", or holding "__"), not main, no macro a compiler
// defines before any header, no name <avr/pgmspace.h> or what it includes
// declares, no include guard of these headers; `numbered` (images, NAME_1 ...)
// also refuses a name ending in "_". The registers of <avr/io.h>, which differ
// from chip to chip, are left to the compiler to tell.
std::string CNameFault(std::string_view name, bool numbered);

// Text safe to put inside a C block comment: no "*/" or "/*", no control characters.
std::string CommentSafe(const std::string& text);

// A listing's form other than hex, with the header's choices.
struct FormChoice {
    OutputForm Form = OutputForm::Binary;
    bool Progmem = false;  // a C header's arrays in AVR flash
    std::string CName;     // a C header's names; empty: the form's own
};

// The display images of the one batch of an image listing's text, in `form`,
// the i-th image from sources[i]. Raises Exception for a listing of another
// number of batches.
std::string ImagesInForm(std::string_view listing, const std::vector<std::string>& sources, const FormChoice& form);
// The text image of a text listing's text, in `form`, from `source`.
std::string TextInForm(std::string_view listing, const std::string& source, const FormChoice& form);

}  // namespace tavrik
