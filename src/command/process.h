#pragma once

namespace tavrik {

// What tavrik-cli and the programs it runs set up first: a closed pipe on
// standard output is a failed write, reported as one, and warnings go to
// standard error on a line each.
void SetUpProcess();

}  // namespace tavrik
