// Helpers for tests that drive real widgets: type through an editor's key
// handling, read a file and an editor's text, and (TreeTestSupport.h) run the
// event loop until a condition holds.
#pragma once

#include "app/TreeTestSupport.h"

#include "editor/QorFMXMemo.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QWidget>

namespace iw::test {

// Types through the editor's key handling, as a user would.
inline void KeyType(QWidget* AEditor, const QString& AText) {
  for (QChar c : AText) {
    const int key = c.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(AEditor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(AEditor, &release);
  }
}

// The file's bytes; "<missing>" when it cannot be read.
inline QByteArray Bytes(const QString& AName) {
  QFile file(AName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The editor's lines joined by LF.
inline QString Text(TQorFMXMemo* AMemo) { return AMemo->Lines().ToStringList().join(QLatin1Char('\n')); }

}  // namespace iw::test
