// complete: opens a Pascal unit as the current unit the way the main window
// does and answers completion at caret positions as the popup would there,
// timing each answer. The first answer includes loading the used units.
//
//   complete [--path DIR[;DIR...]] [--platform NAME] [--cache DIR] [--list]
//            [--log] [--repeat N] [--dot] FILE LINE:COL [LINE:COL ...]
//
// LINE and COL are 1-based; COL is the caret's column (just after a typed "."
// or "(" or a partly typed name). Prints "query LINE:COL items=N ms=T" per
// query and pass, with --list the entries after it ("name<TAB>detail<TAB>kind"),
// the engine's part of the list: the editor's fixed Pascal words that the popup
// adds after a bare name's names are not counted. Used units that failed to
// load are told on stderr, once each; --log adds the engine's log there (where
// the time of the first answer went: parses, XML loads, cache reads).
// With --dot the first answer is asked for as soon as the text is parsed, not
// once every used unit is loaded, and again each time a used unit arrives,
// until it lists something (or nothing more comes): as the window answers a
// "." typed right after opening.
// Exit code 1 for a file that cannot be read or a position outside its text,
// 2 for a usage error.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/AppSettings.h"
#include "app/completion/CompletionGlue.h"
#include "app/settings/SettingsFile.h"
#include "completion/CodeCompleteInfo.h"
#include "completion/CodeConst.h"
#include "editor/FMXMemoStrings.h"
#include "editor/MemoCore.h"
#include "platform/Paths.h"
#include "platform/QtPaths.h"

namespace {

using namespace iw;
using completion::TCodeCompleteInfo;
using completion::TConst;
using TClock = std::chrono::steady_clock;

struct TQuery {
  int FLine = 0;  // 1-based
  int FCol = 0;   // 1-based caret column
};

struct TOptions {
  QString FPath;  // folders as the runtime-library setting takes them (";"-separated)
  bool FHasPath = false;
  std::string FPlatform;
  QString FProductFolder;
  bool FList = false;
  bool FLog = false;
  bool FDot = false;  // the first answer as soon as it lists something
  int FRepeat = 1;
  QString FFile;
  std::vector<TQuery> FQueries;
};

int Usage(const std::string& AWhy) {
  std::cerr << "complete: " << AWhy << "\n"
            << "usage: complete [--path DIR[;DIR...]] [--platform NAME] [--cache DIR] [--list]\n"
               "                [--log] [--repeat N] [--dot] FILE LINE:COL [LINE:COL ...]\n"
               "  --path      folders searched for used units, \";\"-separated, as the window's\n"
               "              runtime-library setting takes them (default: the setting's\n"
               "              folders and FILE's folder)\n"
               "  --platform  platform define: MSWINDOWS, LINUX, ANDROID, MACOS or IOS\n"
               "              (default: this system's)\n"
               "  --cache     keep the unit cache under DIR/Cache/PLATFORM/ (default: the\n"
               "              product folder's)\n"
               "  --dot       the first answer as soon as it lists something, asked again as\n"
               "              used units arrive (as the window answers a \".\" typed at once)\n";
  return 2;
}

bool ParsePosition(const std::string& AText, TQuery& AQuery) {
  int line = 0, col = 0;
  char rest = 0;
  if (std::sscanf(AText.c_str(), "%d:%d%c", &line, &col, &rest) != 2) return false;
  AQuery = {line, col};
  return line > 0 && col > 0;
}

// Empty when the arguments are sound, else what is wrong.
std::string ParseArguments(int argc, char** argv, TOptions& AOptions) {
  std::vector<std::string> free;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&](std::string& AValue) {
      if (i + 1 >= argc) return false;
      AValue = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--list") {
      AOptions.FList = true;
    } else if (arg == "--log") {
      AOptions.FLog = true;
    } else if (arg == "--dot") {
      AOptions.FDot = true;
    } else if (arg == "--path") {
      if (!value(text)) return "--path needs folders";
      AOptions.FPath = QString::fromStdString(text);
      AOptions.FHasPath = true;
    } else if (arg == "--platform") {
      if (!value(AOptions.FPlatform) || AOptions.FPlatform.empty()) return "--platform needs a name";
    } else if (arg == "--cache") {
      if (!value(text) || text.empty()) return "--cache needs a folder";
      AOptions.FProductFolder = QString::fromStdString(text);
    } else if (arg == "--repeat") {
      if (!value(text)) return "--repeat needs a count";
      try {
        AOptions.FRepeat = std::stoi(text);
      } catch (const std::exception&) {
        AOptions.FRepeat = 0;
      }
      if (AOptions.FRepeat < 1) return "--repeat needs a count of 1 or more";
    } else if (arg.starts_with("--")) {
      return "unknown option " + arg;
    } else {
      free.push_back(arg);
    }
  }
  if (free.size() < 2) return "FILE and at least one LINE:COL are needed";
  AOptions.FFile = QString::fromStdString(free[0]);
  for (size_t i = 1; i < free.size(); ++i) {
    TQuery query;
    if (!ParsePosition(free[i], query)) return "\"" + free[i] + "\" is not LINE:COL";
    AOptions.FQueries.push_back(query);
  }
  return {};
}

// The search path the main window gives the engine for a document: the
// runtime-library folders of the settings, then the document's folder.
std::vector<std::string> DefaultSearchPath(const QString& AFile) {
  TSettingsFile file(TSettingsFile::DefaultFileName());
  TAppSettings settings;
  LoadAppSettings(file, settings);
  std::vector<std::string> folders = TCodeCompleteInfo::SplitSearchPath(settings.FRTLPath.toStdString());
  const std::string folder = ExtractFileDir(AFile.toStdString());
  folders.push_back(folder.empty() ? "." : folder);
  return folders;
}

// Until the loader thread has no queued unit (a running one stays queued).
void WaitForLoader(TCodeCompleteInfo& AEngine) {
  while (!AEngine.ThreadLoad().Idle()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// One answer as the popup would give it; the entries as the list shows them.
// AComplete: false when the list may grow as more used units arrive.
std::vector<std::string> Answer(TCodeCompleteInfo& AEngine, TMemoCore& ATokens, const QString& ALine,
                                const TQuery& AQuery, bool* AComplete = nullptr) {
  const int x = AQuery.FCol - 1;  // the editor's 0-based caret column
  AEngine.FindMethod({x, AQuery.FLine});
  // Each query opens the popup afresh: no parameter list is carried over from
  // the one before (the window forgets it when its popup closes).
  AEngine.SetPrevListIsParams(false);
  QString token;
  bool params = false;
  const QString context = TCompletionGlue::ExtractCompletionContext(ALine, x, ATokens, token, &params);
  std::vector<std::string> entries;
  if (AEngine.TryGetValue(context.toStdString(), entries, true, params, AComplete)) return entries;
  // Nothing typed yet, or a bracket that opens no known call: every name in
  // scope (the editor adds its fixed words after them).
  if (context.isEmpty() || params) return AEngine.BareNames({});
  return {};
}

// Waits until AQuery's answer lists something that may not grow, asking
// again each time the engine says units arrived, or until no unit is on its
// way any more: the window's rule for a "." typed while units load.
void FirstAnswer(TCodeCompleteInfo& AEngine, TMemoCore& ATokens, const QString& ALine, const TQuery& AQuery) {
  std::mutex lock;
  std::condition_variable arrived;
  uint64_t changes = 0;
  AEngine.SetOnUnitsChanged([&] {
    std::lock_guard guard(lock);
    ++changes;
    arrived.notify_all();
  });
  for (;;) {
    uint64_t seen = 0;
    {
      std::lock_guard guard(lock);
      seen = changes;
    }
    // Asked before the answer: a unit that arrives meanwhile asks again.
    const bool coming = AEngine.Loading();
    bool complete = true;
    if ((!Answer(AEngine, ATokens, ALine, AQuery, &complete).empty() && complete) || !coming) break;
    std::unique_lock guard(lock);
    arrived.wait(guard, [&] { return changes != seen; });
  }
  AEngine.SetOnUnitsChanged(nullptr);
}

// "name<TAB>detail<TAB>kind" as the list item shows the entry.
std::string ListLine(const std::string& AEntry) {
  QString text = QString::fromStdString(AEntry);
  text.replace(QString::fromLatin1(TConst::AST_STRING_BUG.data(), TConst::AST_STRING_BUG.size()),
               QString::fromLatin1(TConst::AST_STRING_FIX.data(), TConst::AST_STRING_FIX.size()));
  QStringList parts = TCompletionGlue::EntryParts(text);
  parts[0] = parts[0].trimmed();
  while (parts.size() > 1 && parts.back().isEmpty()) parts.removeLast();
  return parts.join(u'\t').toStdString();
}

double Ms(TClock::time_point AStart) {
  return std::chrono::duration<double, std::milli>(TClock::now() - AStart).count();
}

int Run(const TOptions& AOptions) {
  const auto start = TClock::now();
  TFMXMemoStrings lines;
  try {
    lines.LoadFromFile(AOptions.FFile);
  } catch (const std::exception& e) {
    std::cerr << "complete: " << e.what() << "\n";
    return 1;
  }
  for (const TQuery& query : AOptions.FQueries) {
    if (query.FLine > lines.Count() || query.FCol > lines[query.FLine - 1].size() + 1) {
      std::cerr << "complete: " << query.FLine << ":" << query.FCol << " is outside "
                << AOptions.FFile.toStdString() << " (" << lines.Count() << " lines)\n";
      return 1;
    }
  }
  QString product = AOptions.FProductFolder.isEmpty() ? ProductFolder() : AOptions.FProductFolder;
  while (product.size() > 1 && product.endsWith(u'/')) product.chop(1);
  TCodeCompleteInfo engine(product.toStdString());
  if (!AOptions.FPlatform.empty()) engine.SetCurrentPlatform(AOptions.FPlatform);
  if (AOptions.FHasPath) engine.SetPathList(AOptions.FPath.toStdString());
  else engine.SetPathList(DefaultSearchPath(AOptions.FFile));
  try {
    if (!engine.ParseFromText(ToU16(lines.Text()), true, {}, AOptions.FFile.toStdString())) {
      std::cerr << "complete: " << AOptions.FFile.toStdString() << " gives no unit model\n";
      return 1;
    }
  } catch (const std::exception& e) {
    // A text the parser rejects still gets answers from what is registered.
    std::cerr << "complete: " << AOptions.FFile.toStdString() << ": " << e.what() << "\n";
  }
  TMemoCore tokens;
  tokens.SetCaseSensitive(false);
  tokens.SetTrimTrailingSpaces(false);
  if (AOptions.FDot) {
    FirstAnswer(engine, tokens, lines[AOptions.FQueries.front().FLine - 1], AOptions.FQueries.front());
  } else {
    WaitForLoader(engine);
  }
  auto queryStart = start;
  for (int pass = 0; pass < AOptions.FRepeat; ++pass) {
    for (const TQuery& query : AOptions.FQueries) {
      const std::vector<std::string> entries = Answer(engine, tokens, lines[query.FLine - 1], query);
      std::printf("query %d:%d items=%zu ms=%.3f\n", query.FLine, query.FCol, entries.size(), Ms(queryStart));
      if (AOptions.FList)
        for (const std::string& entry : entries) std::printf("%s\n", ListLine(entry).c_str());
      queryStart = TClock::now();
    }
  }
  std::fflush(stdout);
  engine.SaveUnits();
  for (const std::string& failure : engine.TakeUnitFailures()) std::cerr << "complete: " << failure << "\n";
  if (AOptions.FLog)
    for (const std::string& line : engine.Log()) std::cerr << line << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  const std::string error = ParseArguments(argc, argv, options);
  if (!error.empty()) return Usage(error);
  try {
    return Run(options);
  } catch (const std::exception& e) {
    std::cerr << "complete: " << e.what() << "\n";
    return 1;
  }
}
