// Archives for the archive view's tests, made with the archive library itself.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace iw::test {

// Name and data of each entry; a name ending in "/" is a folder.
using TZipEntries = std::vector<std::pair<QByteArray, QByteArray>>;

// Writes AFileName holding AEntries, in their order; gives its name.
inline QString MakeZip(const QString& AFileName, const TZipEntries& AEntries) {
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(AFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr);
  if (!archive) return AFileName;
  for (const auto& [entry, data] : AEntries) {
    if (entry.endsWith('/')) {
      EXPECT_GE(zip_dir_add(archive, entry.constData(), ZIP_FL_ENC_UTF_8), 0);
      continue;
    }
    zip_source_t* source =
        zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
    EXPECT_GE(zip_file_add(archive, entry.constData(), source, ZIP_FL_ENC_UTF_8), 0);
  }
  EXPECT_EQ(zip_close(archive), 0);
  return AFileName;
}

// ASize pseudo-random bytes from ASeed: they do not deflate.
inline QByteArray Noise(qint64 ASize, uint32_t ASeed) {
  QByteArray bytes(static_cast<qsizetype>(ASize), '\0');
  for (char& c : bytes) c = static_cast<char>((ASeed = ASeed * 1103515245 + 12345) >> 24);
  return bytes;
}

}  // namespace iw::test
