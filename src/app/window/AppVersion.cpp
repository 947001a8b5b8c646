// Version text; see AppVersion.h.
#include "app/window/AppVersion.h"

namespace iw {

// The release number is appended with no separator, so versions 1, 2 and 10 give "1.210".
QString FormatAppVersion(int AMajor, int AMinor, int ARelease) {
  return QStringLiteral("%1.%2%3").arg(AMajor).arg(AMinor).arg(ARelease);
}

// The three version numbers are fixed when the program is built.
QString GetAppVersion() {
  return FormatAppVersion(INKWEAVER_VERSION_MAJOR, INKWEAVER_VERSION_MINOR, INKWEAVER_VERSION_PATCH);
}

}  // namespace iw
