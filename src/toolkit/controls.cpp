/*
 * Loads pictures from bitmap files and runs the file-open dialog through Chooser, changing
 * FileName only after a file is chosen.
 */
#include "toolkit/controls.h"

#include "toolkit/runtime.h"

namespace tavrik {

void TPicture::LoadFromFile(const std::string& fileName) { graphic_ = ReadBmpFile(fileName); }

bool TOpenDialog::Execute() {
    if (!Chooser) return false;
    const std::optional<std::string> chosen = Chooser(*this);
    if (!chosen) return false;
    FileName = ExpandFileName(*chosen);
    return true;
}

}  // namespace tavrik
