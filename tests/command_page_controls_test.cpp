// The web page's controls against the declaration of tavrik-cli prepare's
// options: the same words for each choice and the same range, so that the
// command line the page shows is one tavrik-cli takes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "command/arguments.h"
#include "command/prepare_words.h"
#include "command/tavrik_cli_interface.h"

namespace tavrik {
namespace {

std::string Page() {
    std::ifstream in(TAVRIK_WEB_PAGE);
    EXPECT_TRUE(in) << TAVRIK_WEB_PAGE;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

// The values of the options of <select name="NAME">: an option's value, or its text.
std::vector<std::string> SelectValues(const std::string& page, const std::string& name) {
    std::smatch select;
    const std::regex whole("<select[^>]*name=\"" + name + "\"[^>]*>([\\s\\S]*?)</select>");
    if (!std::regex_search(page, select, whole)) return {};
    const std::string options = select[1].str();
    std::vector<std::string> values;
    const std::regex option("<option([^>]*)>([^<]*)</option>");
    for (auto it = std::sregex_iterator(options.begin(), options.end(), option); it != std::sregex_iterator(); ++it) {
        std::smatch value;
        const std::string attributes = (*it)[1].str();
        values.push_back(std::regex_search(attributes, value, std::regex("value=\"([^\"]*)\"")) ? value[1].str()
                                                                                                : (*it)[2].str());
    }
    return values;
}

std::string Attribute(const std::string& page, const std::string& name, const std::string& attribute) {
    std::smatch found;
    const std::regex input("<input[^>]*name=\"" + name + "\"[^>]*\\b" + attribute + "=\"([^\"]*)\"");
    return std::regex_search(page, found, input) ? found[1].str() : "";
}

const OptionDeclaration& PrepareOption(std::string_view name) {
    const OptionDeclaration* option = FindOption(FindCommand(TavrikCliInterface(), "prepare")->Options, name);
    EXPECT_NE(option, nullptr) << name;
    return *option;
}

std::vector<std::string> Words(std::span<const std::string_view> words) { return {words.begin(), words.end()}; }

TEST(PageControls, OfferTheChoicesTavrikCliPrepareDeclares) {
    const std::string page = Page();
    struct Row {
        std::string name;
        std::vector<std::string> before;  // what the page offers besides, a choice the command line leaves out
        std::string_view option;
    };
    const Row rows[] = {
        {"dither", {"automatic", std::string(prepare_words::kNoDither)}, "--dither"},
        {"rotation", {"0"}, "--rotate"},
        {"background", {}, "--background"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> declared = row.before;
        for (const std::string& word : Words(PrepareOption(row.option).Choices)) declared.push_back(word);
        EXPECT_EQ(SelectValues(page, row.name), declared);
    }
    // The framings, by the names of the options without their dashes.
    std::vector<std::string> framings;
    for (const std::string_view name : PrepareOption("--fit").Names) framings.emplace_back(name.substr(2));
    EXPECT_EQ(Matches(page, std::regex("<input type=\"radio\" name=\"frame\" value=\"([a-z]+)\"")), framings);
}

TEST(PageControls, HoldTheThresholdToTheDeclaredRange) {
    const std::string page = Page();
    const OptionDeclaration& threshold = PrepareOption("--threshold");
    EXPECT_EQ(Attribute(page, "threshold", "min"), std::to_string(threshold.Min));
    EXPECT_EQ(Attribute(page, "threshold", "max"), std::to_string(threshold.Max));
}

}  // namespace
}  // namespace tavrik
