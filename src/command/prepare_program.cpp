/*
 * Locates the prepare program from the path of the running executable and words the result for a
 * refusal.
 */
#include "command/prepare_program.h"

#include <system_error>

namespace tavrik {

std::vector<std::filesystem::path> PrepareProgramPlaces() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = self.parent_path();
    // lexically_normal folds away any ".." by text alone, so the second place reads plainly
    // whether or not it exists.
    return {folder / kPrepareProgram, (folder / TAVRIK_PREPARE_FROM_BINDIR / kPrepareProgram).lexically_normal()};
}

std::string PrepareProgramPlacesText() {
    std::string text;
    for (const std::filesystem::path& place : PrepareProgramPlaces())
        text += (text.empty() ? "\"" : " or \"") + place.string() + "\"";
    return text;
}

}  // namespace tavrik
