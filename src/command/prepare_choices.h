#pragma once

#include <string>
#include <vector>

#include "command/arguments.h"
#include "picture/framing.h"

namespace tavrik {

// The choices a `tavrik-cli prepare` command line gives; the picture, -o and
// --frames are the command's own.
PrepareChoices ChoicesOf(const ParsedArguments& args);

// A halftone method by its word, as --dither takes it ("none" for none, as
// is any word it does not know), and back.
Dither DitherNamed(const std::string& word);
std::string DitherWord(Dither method);

// --background's value as the tone it names; white unless "black".
BackgroundTone BackgroundNamed(const std::string& value);

// The options of prepare that give `choices`, in the usage's order, those at
// their default left out: ChoicesOf them gives `choices` back. Choices that
// pick the method hold the default threshold, as ChoicesOf gives them.
std::vector<std::string> PrepareOptions(const PrepareChoices& choices);

// What prepare says of the method it picked, `picked`, as PickedMethod
// gives it: why, the options that give the same dots, and those that give
// the other kind.
std::string PickedMethodWords(Dither picked);

// "tavrik-cli prepare PICTURE -o BITMAP OPTIONS...", each word as a POSIX
// shell takes it: quoted where it holds anything but letters, digits and
// "%+,-./:=@_", a name that starts with "-" behind "./".
std::string PrepareCommandLine(const std::string& picture, const std::string& bitmap, const PrepareChoices& choices);

// A file's name as a POSIX shell takes it as an operand, quoted as above.
std::string ShellFileName(const std::string& path);

}  // namespace tavrik
