// Opening an address with the system: only web and mail addresses are handed on.
#pragma once

#include <QString>

#include <functional>

class QUrl;

namespace iw {

class TUserDialogs;

// Hands AUrl to the system (QDesktopServices) when it is an http, https or mailto
// address; anything else, an empty text included, throws std::runtime_error naming it.
void ShellOpen(const QString& AUrl);
// ShellOpen; on failure false, and with AShowError a message "Error: " + the reason.
bool OpenUrl(const QString& AUrl, bool AShowError, TUserDialogs* ADialogs);
// Tests put a recorder in place of the system's opener (none: the system's).
void SetShellOpener(std::function<bool(const QUrl&)> AOpener);

}  // namespace iw
