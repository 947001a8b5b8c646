// Memory figures the benchmarks print: the process's resident memory now and its
// peak (high-water mark), in MB (10^6 bytes), read from /proc; 0 where it cannot be read.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

inline double ResidentMb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1e6 : 0;
}

inline double PeakMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024 / 1e6;
  return 0;
}
