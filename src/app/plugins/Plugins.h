// The user's plugin list (TPlugins) and its file: Base64 text (76-character lines,
// CR LF) of a compact JSON array with one object per plugin:
//   [{"name":"..","type":"0","path":"..","script":"..","icon":".."},...]
// "path" carries every backslash as BackslashToken; "script" and "icon" are
// Base64 themselves (UTF-8 script text, PNG icon) in 76-character lines joined by
// CR LF. Strings are written as proper JSON (quote, backslash and control
// characters escaped); files of earlier versions, which escape only the double
// quote, are read too: there a backslash that starts no JSON escape is a backslash.
//
// A file that cannot be read back (not Base64, truncated, not a JSON array, nested
// deeper than 64 levels, larger than 64 MiB) leaves the list as it was and is
// reported through LoadError(); it is never written over (SaveToFile refuses), so
// nothing the user had is lost.
//
// Each plugin keeps the entry it was read from. Entries the program cannot take
// whole (not an object, values of another kind, a script or icon that does not
// decode) are told through LoadNote() and written back as they were; an edited
// plugin keeps the keys this program does not know and the values it did not take
// and the user did not change. Modified() says whether the list differs from the
// file. A save first reads the file again: when it changed since this list read or
// wrote it (another instance of the program, say), both sides' changes are merged
// entry by entry and SaveNote() says so. The read, the merge and the write are one
// step among instances (TFileLock): a save that comes meanwhile waits and then
// merges what this one wrote; one that waits in vain writes nothing and says so.
#pragma once

#include "app/settings/SharedFileLock.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace iw {

// Stands for a backslash inside a stored path.
inline const QString BackslashToken = QStringLiteral("89*78_03");

// Base64 of ABytes in 76-character lines separated by CR LF (no break after the
// last line); empty for no bytes.
QString EncodeBase64Lines(const QByteArray& ABytes);
// Decodes Base64 text, ignoring line breaks and blanks; false (AOut untouched) when
// anything else is not Base64.
bool DecodeBase64Text(const QString& AText, QByteArray& AOut);

// The icon as Base64 PNG text; empty for an empty icon.
QString SaveToBase64(const QImage& AImage);
// Loads the icon from Base64 image bytes (any format Qt reads); an empty or bad text
// leaves it as it was.
void LoadFromBase64(QImage& AImage, const QString& AText);

// The product folder with a trailing "/", then ASubFolder and "/" when given.
QString GetProductFolder(const QString& ASubFolder = {});

class TPlugin {
 public:
  QString FName;
  QString FPath;
  int32_t FType = 0;  // index into PluginTypeNames()
  QImage FIcon;
  int32_t FIndex = 0;
  bool FChanged = false;
  QString FScript;  // plain text

  // Base64 of FScript's UTF-8 bytes, 76-character lines; empty for no script.
  QString Script() const;
  // Decodes Base64 text into FScript; text that is not Base64 leaves it as it was.
  void SetScript(const QString& AValue);

  // False when the value is not a JSON object; the fields read are those present.
  // AJson is a rapidjson::Value (kept out of this header). AProblem, when given,
  // receives what could not be taken (empty when everything was).
  bool LoadFromJson(const void* AJson, QString* AProblem = nullptr);
  // The compact JSON object text of this plugin: the entry it was read from while
  // no field changed; else the five pairs, a value this program could not take and
  // the user did not change as it was read, then the keys it does not know.
  QString SaveToJson() const;

  // The fields differ from the entry the plugin was read from (or there is none).
  bool Edited() const;

 private:
  friend class TPlugins;
  // The entry read or last written for this plugin, and the fields as they were then.
  struct TSource {
    QByteArray Json;     // compact JSON text
    int BaseIndex = -1;  // its place in the file as the list last read or wrote it
    QString Name;
    QString Path;
    QString ScriptText;
    int32_t Type = 0;
    QImage Icon;
  };
  void Remember(const QByteArray& AJson, int ABaseIndex);
  QByteArray EntryJson() const;

  std::optional<TSource> FSource;
};

enum class TPluginNotification { Added, Removed };

class TPlugins {
 public:
  TPlugins();
  // FileName := AFileName, which loads that file.
  explicit TPlugins(const QString& AFileName);
  ~TPlugins();
  TPlugins(const TPlugins&) = delete;
  TPlugins& operator=(const TPlugins&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return Count() <= 0; }
  TPlugin* Items(int AIndex) const;  // none outside the list

  // Appends (the list owns the plugin) and makes it current; the new index.
  int Add(std::unique_ptr<TPlugin> APlugin);
  // Takes the current plugin out and frees it; the last one becomes current.
  void RemoveCurrent();
  void Clear();

  TPlugin* Current() const { return Items(FItemIndex); }
  void SetCurrent(const TPlugin* APlugin);
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int AIndex);

  const QString& FileName() const { return FFileName; }
  // A name other than the current one (exact comparison) is stored and loaded.
  void SetFileName(const QString& AFileName);

  // A missing file changes nothing and gives true; an unreadable or bad one leaves
  // the list as it was, gives false and sets LoadError().
  bool LoadFromFile(const QString& AFileName);
  // Base64 text of a JSON array; false (list unchanged, LoadError set) otherwise.
  bool LoadFromJson(const QString& AText);
  // The whole file text: Base64 of the JSON array, 76-character lines.
  QString SaveToJson() const;
  // False without a file name. Creates the folder, then writes the lines (CR LF)
  // atomically; a file changed since the list read or wrote it is merged first (the
  // list then holds the result, SaveNote says so). Throws EFileError when the folder
  // or the file cannot be written, when the changed file cannot be read now, when
  // another program keeps the file to itself for longer than LockWait() (or AWaiter
  // ends the wait), and when FileName() is a file that failed to load (LoadFailed);
  // such files are left as they are, and so is the list, for the next save.
  bool SaveToFile(const TLockWaiter& AWaiter = {});
  // How long a save waits for another instance's save of the file to end.
  std::chrono::milliseconds LockWait() const { return FLockWait; }
  void SetLockWait(std::chrono::milliseconds AWait) { FLockWait = AWait; }
  // What a save at the end of a run did, for the user.
  struct TExitSave {
    QString Error;   // why the list was not written to its file; empty when it was, or needed not be
    QString KeptIn;  // where it went instead
    QString Note;    // SaveNote() of a save that merged
  };
  // At the end of a run: the list is written when it changed; where it cannot be
  // (another program keeps the file past the wait, a failed write, a file that
  // could not be read) it goes to a new file beside it (SaveBeside). Throws
  // EFileError when it could be neither written nor kept.
  TExitSave SaveAtExit(const TLockWaiter& AWaiter = {});
  // FileName() exists and could not be read by the last load.
  bool LoadFailed() const;
  // Writes the list to a new file beside FileName(), <name>.unsaved (or .unsaved1,
  // ..., the first name nothing stands under), for a list SaveToFile could not
  // write; the name written. Throws EFileError.
  QString SaveBeside() const;
  // Why the last load failed; empty after a good load.
  const QString& LoadError() const { return FLoadError; }
  // After a good load: the entries that could not be taken whole (the first few,
  // with their numbers), which are kept as they are; empty when there are none.
  const QString& LoadNote() const { return FLoadNote; }
  // The list differs from its file: a plugin was added, removed or edited since the
  // file was read or written (or the file is missing and the list is not empty).
  bool Modified() const;
  // After a save that merged changes made to the file elsewhere: what was taken in;
  // the list then holds the merged plugins. Empty otherwise.
  const QString& SaveNote() const { return FSaveNote; }

  // Every add and remove.
  std::function<void(TPlugin* APlugin, TPluginNotification AAction)> OnNotify;
  std::function<void(int AIndex)> OnChangeCurrent;

 private:
  // Fills the list from a parsed JSON array (a rapidjson::Document), each plugin
  // remembering its entry; what cannot be taken goes to LoadNote().
  void TakeEntries(const void* ADocument);
  std::vector<QByteArray> OwnEntries() const;
  // The list no longer stands for a file's contents: every plugin counts as added.
  void ForgetBase();
  // This list merged with a file changed since it was read or written: the plugins
  // in their new order (an index into FItems, or a plugin made from the file's
  // entry), the entries to write and the note to tell. The list is not touched, so
  // that a write that fails leaves it as it was.
  struct TMerged {
    std::vector<int> Own;                          // per place: an index into FItems, or -1
    std::vector<std::unique_ptr<TPlugin>> Theirs;  // per place: the plugin made there, where Own is -1
    std::vector<QByteArray> Entries;
    QString Note;
  };
  TMerged MergeWith(const QByteArray& AFileBytes) const;
  // Takes the written merge in: the list holds its plugins, the current one kept.
  void TakeMerged(TMerged& AMerged);
  static void MakeFolderOf(const QString& AFileName);
  void WriteFile(const QString& AFileName, const QByteArray& ABytes) const;
  void Notify(TPlugin* APlugin, TPluginNotification AAction);

  std::vector<std::unique_ptr<TPlugin>> FItems;
  int32_t FItemIndex = -1;
  QString FFileName;
  QString FLoadError;
  QString FLoadNote;
  QString FSaveNote;
  QString FBadFile;  // a file that failed to load: never written over
  QString FBadFileError;
  // The file as the list last read or wrote it: its entries and a digest of its bytes.
  std::vector<QByteArray> FBaseEntries;
  QByteArray FBaseDigest;     // empty: no file stood behind the list
  bool FListChanged = false;  // a plugin added or removed since
  // A save reads, merges and writes some megabytes at most: far less than this.
  std::chrono::milliseconds FLockWait = SharedFileLockWait;
};

// "url", "plugin": the names of the plugin types, in type order.
const QStringList& PluginTypeNames();

}  // namespace iw
