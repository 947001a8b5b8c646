// Path splitting for the tree builder; see TreeUtils.h.
#include "app/folders/TreeUtils.h"

namespace iw {

void SplitTreePath(const QString& APath, QString& AName, QString& AFolder) {
  qsizetype nameStart = 0;
  qsizetype lastSeparator = -1;
  for (qsizetype i = 0; i < APath.size(); ++i) {
    const QChar c = APath[i];
    if (c == u'\\' || c == u'/') lastSeparator = i;
    if (c == u'\\' || c == u'/' || c == u':') nameStart = i + 1;
  }
  AName = APath.mid(nameStart);
  if (lastSeparator < 0) {
    AFolder.clear();
    return;
  }
  // "C:\name" keeps the root's separator: the folder is "C:\".
  const bool driveRoot = lastSeparator > 0 && APath[lastSeparator - 1] == u':';
  AFolder = APath.left(driveRoot ? lastSeparator + 1 : lastSeparator);
  AFolder.replace(u'/', u'\\');
}

}  // namespace iw
