// What the program last knew of each document's file on disk: its size and
// modification time when the text was read from it or written to it. A save
// compares the file with it first, so that a file changed or removed outside is
// never written over without asking.
//
// A stamp is held while its document is open: the window forgets it when the
// document closes. The stamps are kept by name (FileNameKey), so a lookup costs
// the same however many documents are open.
#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace iw {

struct TDiskStamp {
  bool Exists = false;
  qint64 Size = 0;
  qint64 ModifiedMs = 0;  // modification time, milliseconds since the epoch (UTC)

  static TDiskStamp Of(const QString& AFileName);
  bool operator==(const TDiskStamp& AOther) const = default;
};

enum class TDiskState {
  Unknown,  // never read nor written by the program
  Same,     // as the program left it
  Changed,  // written or replaced outside since
  Gone,     // removed (or moved away) outside since
};

class TDiskStamps {
 public:
  // The file as it is now is what the document was read from or written to.
  void Remember(const QString& AFileName);
  void Forget(const QString& AFileName);
  // The stamp known for the file (none: never read nor written), and setting it to
  // one taken earlier: a reload takes the stamp before it reads and keeps it only
  // once every pane has the new text.
  std::optional<TDiskStamp> Known(const QString& AFileName) const;
  void Set(const QString& AFileName, const std::optional<TDiskStamp>& AStamp);
  TDiskState State(const QString& AFileName) const;
  // How many files stamps are held for.
  int Count() const { return static_cast<int>(FStamps.size()); }

 private:
  QHash<QString, TDiskStamp> FStamps;  // by FileNameKey
};

}  // namespace iw
