// The tags every side-bar tree item may carry, as item data roles: the string tag
// (a file node's full name, a matching line's text), the number tag (a working
// file's pane, a search-result file's match count, 1 on a matching line) and the
// float tag (123 on a search-result file, the 0-based line index on a matching
// line). The working files use the same two first roles.
#pragma once

#include <QString>
#include <QTreeWidgetItem>

namespace iw {

constexpr int TagStringRole = Qt::UserRole;
constexpr int TagRole = Qt::UserRole + 1;
constexpr int TagFloatRole = Qt::UserRole + 2;

inline QString TagString(const QTreeWidgetItem* AItem) {
  return AItem ? AItem->data(0, TagStringRole).toString() : QString();
}
inline void SetTagString(QTreeWidgetItem* AItem, const QString& AValue) { AItem->setData(0, TagStringRole, AValue); }
inline int Tag(const QTreeWidgetItem* AItem) { return AItem ? AItem->data(0, TagRole).toInt() : 0; }
inline void SetTag(QTreeWidgetItem* AItem, int AValue) { AItem->setData(0, TagRole, AValue); }
inline double TagFloat(const QTreeWidgetItem* AItem) { return AItem ? AItem->data(0, TagFloatRole).toDouble() : 0; }
inline void SetTagFloat(QTreeWidgetItem* AItem, double AValue) { AItem->setData(0, TagFloatRole, AValue); }

}  // namespace iw
