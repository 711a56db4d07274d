/*
 * Derives the application's title from its path and runs command handlers, turning the exceptions
 * they raise into an error box under that title.
 */
#include "toolkit/application.h"

#include <cctype>
#include <new>

#include "toolkit/errors.h"

namespace tavrik {

std::string ApplicationTitle(std::string_view executablePath) {
    std::string_view name = executablePath;
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // Without a dot, find gives npos and substr keeps the whole name.
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    return title;
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // The cast makes bytes from 0x80 up count as above '.' even where char is signed.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text.push_back('.');
    return text;
}

std::optional<ErrorBox> TApplication::Dispatch(const std::function<void()>& handler) const {
    std::string message;
    try {
        handler();
        return std::nullopt;
    } catch (const Exception& error) {
        message = error.Message();
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base, whose handler would show what() instead.
        message = "Out of memory";
    } catch (const std::exception& error) {
        message = error.what();
    }
    return ErrorBox{title_, ErrorBoxText(message)};
}

}  // namespace tavrik
