#include "cli/depfile.h"

#include "command/terminal_text.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

std::string MakeWord(const std::string& name) {
    std::string word;
    for (const char c : name) {
        if (c == '\n' || c == '\r')
            throw Exception("The name \"" + OneLine(name) +
                            "\" holds a line break, which a dependency file cannot hold");
        if (c == ' ' || c == '\t' || c == '#') word += '\\';
        if (c == '$') word += '$';
        word += c;
    }
    return word;
}

}  // namespace

std::string DepfileText(const std::string& target, const std::vector<std::string>& inputs) {
    std::string text = MakeWord(target) + ":";
    for (const std::string& input : inputs) text += " " + MakeWord(input);
    return text + "\n";
}

}  // namespace tavrik
