#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavrik {

inline constexpr int kUsageError = 2;

// tavrik-cli's usage, shown with --help and after a wrong command line.
extern const char kUsage[];

// What tavrik-cli and the programs it runs set up first: a closed pipe on
// standard output is a failed write, reported as one, and warnings go to
// standard error on a line each.
void SetUpProcess();

// Prints the problem and the usage on standard error; returns kUsageError.
int UsageError(const std::string& problem);

// Walks the arguments after the command: options with their values, and files.
class Arguments {
public:
    // args[0] is the command.
    explicit Arguments(std::vector<std::string> args) : args_(std::move(args)) {}

    bool Next() { return ++at_ < args_.size(); }
    const std::string& Current() const { return args_[at_]; }
    bool IsOption(const std::string& name) const;
    // An option that takes no value.
    bool IsFlag(const std::string& name) const { return !ended_ && Current() == name; }
    // True, once, for the "--" after which every argument is a file.
    bool EndsOptions();
    bool LooksLikeOption() const { return !ended_ && Current().size() > 1 && Current()[0] == '-'; }
    // The option's value, from "--name=value" or the next argument.
    std::optional<std::string> Value();

private:
    std::vector<std::string> args_;
    std::size_t at_ = 0;
    bool ended_ = false;
};

// A whole number of at most six digits.
std::optional<int> Number(const std::string& text);

// Takes the value of -o into `output`; what is wrong with it, if anything.
std::optional<std::string> TakeOutput(Arguments& args, const std::string& option, std::string& output);

}  // namespace tavrik
