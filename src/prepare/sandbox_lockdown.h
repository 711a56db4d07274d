#pragma once

namespace tavrik {

// What a picture reader keeps once it is locked down.
struct Lockdown {
    int KeptDescriptors = 0;  // 0 .. KeptDescriptors - 1 stay open, every other is closed
    int OpenDescriptors = 0;  // the most it may hold at once
};

// Locks the calling process down for reading a picture, whose decoders must
// all be loaded first: closes every other descriptor; no file may be written
// or dumped, and the limits of processor time and memory already set can no
// longer be raised (past the time, the kernel ends it); no program it could
// start gains privileges; Landlock takes every file-system right (nothing
// where the kernel has no Landlock); and the filter of sandbox_filter.h
// admits only the calls decoding needs. Returns the Landlock ABI applied (0:
// none). Raises Exception naming the step that failed, and then the process
// must not read the picture.
int LockDown(const Lockdown& lockdown);

}  // namespace tavrik
