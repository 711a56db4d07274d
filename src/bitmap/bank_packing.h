#pragma once

#include "state/unit7.h"
#include "toolkit/richedit.h"

namespace tavrik {

// The assignments that open an ADD, before anything is read.
void BeginAdd(Unit7& u);

// Packs the first 48 lines of bit text in `source` into ImageBuf[1..504], bank
// by bank, deleting each line once its 84 bits are read. Bit 0 of a column byte
// is the bank's first bit row, the top pixel of the eight. A read that is not a
// decimal digit raises EConvertError.
void PackBanks(Unit7& u, TRichEdit& source);

}  // namespace tavrik
