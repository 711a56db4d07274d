#pragma once

#include "command/declaration.h"

namespace tavrik {

// tavrik-cli's commands and options, which tavrik-prepare takes as well.
const ProgramDeclaration& TavrikCliInterface();

}  // namespace tavrik
