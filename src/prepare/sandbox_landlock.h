#pragma once

namespace tavrik {

// Takes from the calling thread, and from every thread and process it starts,
// each file-system right the kernel's Landlock knows, allowing no path at all,
// and where its Landlock has them, the right to bind or connect a TCP socket
// and to reach abstract sockets and signal processes outside. Needs
// PR_SET_NO_NEW_PRIVS set first. Returns the Landlock ABI version applied, or
// 0 where the kernel has no Landlock (not built in, or turned off at boot).
// Raises Exception naming why where it has one but it cannot be applied.
int DenyAllFileSystemRights();

}  // namespace tavrik
