#pragma once

namespace tavrik {

// What tavrik-cli and the programs it runs set up first: a closed pipe on
// standard output is a failed write, reported as one, and so is a write past
// the file size limit (TakeFileSizeLimitAsWriteError); warnings go to standard
// error on a line each.
void SetUpProcess();

// A write past the file size limit (ulimit -f) fails with EFBIG, which the
// program reports as the failed write it is, keeping the earlier file, rather
// than the process being killed by SIGXFSZ without a word. The window calls
// it too, as it writes through the same code.
void TakeFileSizeLimitAsWriteError();

}  // namespace tavrik
