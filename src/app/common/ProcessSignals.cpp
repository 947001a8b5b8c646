/*
 * Ignores SIGXFSZ, so oversized writes fail instead of ending the program.
 */
#include "app/common/ProcessSignals.h"

#include <csignal>

namespace iw {

void SetUpProcessSignals() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace iw
