#include "toolkit/controls.h"

#include <span>

#include "toolkit/runtime.h"

namespace tavrik {

void TPicture::LoadFromFile(const std::string& fileName) {
    const std::string bytes = ReadWholeFile(fileName, kMaxBmpFileBytes);  // more is refused by DecodeBmp
    graphic_ = DecodeBmp(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool TOpenDialog::Execute() {
    if (!Chooser) return false;
    const std::optional<std::string> chosen = Chooser(*this);
    if (!chosen) return false;
    FileName = ExpandFileName(*chosen);
    return true;
}

}  // namespace tavrik
