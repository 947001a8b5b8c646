// How the program answers the process signals it sets up at start.
#pragma once

namespace iw {

// Called once at start, before any file is written: a write past the file-size
// limit (ulimit -f) then fails with EFBIG, which the save reports while the file
// on disk stays as it was, instead of SIGXFSZ ending the program with every
// unsaved text.
void SetUpProcessSignals();

}  // namespace iw
