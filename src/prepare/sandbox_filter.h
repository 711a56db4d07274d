#pragma once

namespace tavrik {

// Loads, for every thread of the process, the system-call filter of a picture
// reader: the calls that decoding in memory needs (reading and writing the
// descriptors it holds, memory, threads, time, signals to itself) are
// allowed, and any other call ends the whole process with SIGSYS, among them
// every call that names a path, starts a program or a process, or opens a
// socket. Needs PR_SET_NO_NEW_PRIVS set first. Raises Exception naming why
// where the filter cannot be loaded.
void LoadPictureReaderFilter();

}  // namespace tavrik
