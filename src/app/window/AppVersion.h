// The program's version text, as the caption and the about overlay show it.
#pragma once

#include <QString>

namespace iw {

// "major.minor" followed by the release digits: 0.5.5 gives "0.55".
QString FormatAppVersion(int AMajor, int AMinor, int ARelease);
// The version of this build (the project version given to the build).
QString GetAppVersion();

}  // namespace iw
