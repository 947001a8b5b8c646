// Opening an address with the system; see ShellOpen.h.
#include "app/common/ShellOpen.h"

#include "app/common/UserDialogs.h"

#include <QDesktopServices>
#include <QUrl>

#include <stdexcept>

namespace iw {

namespace {

// This is empty until SetShellOpener fills it; while it is empty, ShellOpen uses QDesktopServices.
std::function<bool(const QUrl&)>& Opener() {
  static std::function<bool(const QUrl&)> opener;
  return opener;
}

}  // namespace

void SetShellOpener(std::function<bool(const QUrl&)> AOpener) { Opener() = std::move(AOpener); }

void ShellOpen(const QString& AUrl) {
  const QString text = AUrl.trimmed();
  if (text.isEmpty()) throw std::runtime_error("No file or address to open");
  // With StrictMode, characters that a URL may not hold make the QUrl invalid, and the check below
  // refuses it. The scheme is compared lower-cased, so "HTTPS:" passes too.
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                         scheme != QLatin1String("mailto"))) {
    throw std::runtime_error("Cannot open \"" + text.toStdString() +
                             "\": only http, https and mailto addresses are opened");
  }
  // A false answer from either opener becomes an exception, so callers meet a single failure path.
  const bool opened = Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
  if (!opened) throw std::runtime_error("The system could not open \"" + text.toStdString() + "\"");
}

bool OpenUrl(const QString& AUrl, bool AShowError, TUserDialogs* ADialogs) {
  try {
    ShellOpen(AUrl);
    return true;
  } catch (const std::exception& e) {
    if (AShowError && ADialogs) ADialogs->ShowMessage(QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    return false;
  }
}

}  // namespace iw
