// Dialog filters, styler lookups and zoom bounds; see DocumentFilters.h.
#include "app/documents/DocumentFilters.h"

#include "editor/CustomStyler.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace iw {

const QList<TDialogFilter>& OpenDialogFilters() {
  // The table is built once and then shared; open filters leave Extension empty.
  static const QList<TDialogFilter> filters = {
      {QStringLiteral("Pascal files (*.pas;*.pp;*.dpr;*.dpk;*.dfm;*.fmx;*.inc;*.lpr;*.lfm;*.spr)"),
       QStringLiteral("*.pas;*.pp;*.dpr;*.dpk;*.dfm;*.fmx;*.inc;*.lpr;*.lfm;*.spr"), {}},
      {QStringLiteral("C++ files (*.cpp;*.h;*.c;*.cc;*.cxx;*.hpp;*.hh)"),
       QStringLiteral("*.cpp;*.h;*.c;*.cc;*.cxx;*.hpp;*.hh"), {}},
      {QStringLiteral("C# files (*.cs)"), QStringLiteral("*.cs"), {}},
      {QStringLiteral("Cascading Stylesheets (*.css)"), QStringLiteral("*.css"), {}},
      {QStringLiteral("Visual Basic Files (*.bas)"), QStringLiteral("*.bas"), {}},
      {QStringLiteral("Java Files (*.java)"), QStringLiteral("*.java"), {}},
      {QStringLiteral("Javascript Files (*.js)"), QStringLiteral("*.js"), {}},
      {QStringLiteral("HTML Document (*.htm,*.html)"), QStringLiteral("*.htm;*.html"), {}},
      {QStringLiteral("XML Files (*.xml)"), QStringLiteral("*.xml"), {}},
      {QStringLiteral("SQL Files (*.sql)"), QStringLiteral("*.sql"), {}},
      {QStringLiteral("PHP Files (*.php)"), QStringLiteral("*.php"), {}},
      {QStringLiteral("Any files (*.*)"), QStringLiteral("*.*"), {}},
  };
  return filters;
}

// The third member of each save filter is what SaveAsExtension returns for its index.
const QList<TDialogFilter>& SaveDialogFilters() {
  // clang-format off
  static const QList<TDialogFilter> filters = {
      {QStringLiteral("Pascal unit (*.pas;*.pp)"), QStringLiteral("*.pas;*.pp"), QStringLiteral(".pas")},
      {QStringLiteral("Pascal project (*.dpr)"), QStringLiteral("*.dpr"), QStringLiteral(".dpr")},
      {QStringLiteral("Pascal package project (*.dpk)"), QStringLiteral("*.dpk"), QStringLiteral(".dpk")},
      {QStringLiteral("Pascal form (*.dfm)"), QStringLiteral("*.dfm"), QStringLiteral(".dfm")},
      {QStringLiteral("Pascal framework form (*.fmx)"), QStringLiteral("*.fmx"), QStringLiteral(".fmx")},
      {QStringLiteral("Pascal include file (*.inc)"), QStringLiteral("*.inc"), QStringLiteral(".inc")},
      {QStringLiteral("C++ source (*.cpp)"), QStringLiteral("*.cpp"), QStringLiteral(".cpp")},
      {QStringLiteral("C++ header (*.h)"), QStringLiteral("*.h"), QStringLiteral(".h")},
      {QStringLiteral("CSharp source (*.cs)"), QStringLiteral("*.cs"), QStringLiteral(".cs")},
      {QStringLiteral("Cascading Stylesheets (*.css)"), QStringLiteral("*.css"), QStringLiteral(".css")},
      {QStringLiteral("Visual Basic (*.bas)"), QStringLiteral("*.bas"), QStringLiteral(".bas")},
      {QStringLiteral("Java file (*.java)"), QStringLiteral("*.java"), QStringLiteral(".java")},
      {QStringLiteral("JavaScript (*.js)"), QStringLiteral("*.js"), QStringLiteral(".js")},
      {QStringLiteral("HTML Document (*.htm)"), QStringLiteral("*.htm"), QStringLiteral(".htm")},
      {QStringLiteral("HTML Document (*.html)"), QStringLiteral("*.html"), QStringLiteral(".html")},
      {QStringLiteral("XML file (*.xml)"), QStringLiteral("*.xml"), QStringLiteral(".xml")},
      {QStringLiteral("SQL script (*.sql)"), QStringLiteral("*.sql"), QStringLiteral(".sql")},
      {QStringLiteral("PHP file (*.php)"), QStringLiteral("*.php"), QStringLiteral(".php")},
      // Last, so the indexes above stay; a name typed under it is kept as typed.
      {QStringLiteral("Any file (*.*)"), QStringLiteral("*.*"), QString()},
  };
  // clang-format on
  return filters;
}

// Example: "Any files (*.*)" with patterns "*.*" becomes "Any files (*)"; "HTML Document
// (*.htm,*.html)" becomes "HTML Document (*.htm *.html)".
QString QtFilterText(const TDialogFilter& AFilter) {
  QString description = AFilter.Description;
  const qsizetype open = description.lastIndexOf(QLatin1String(" ("));
  // The description is cut at its last " (" so it keeps only the text before the patterns; open >
  // 0 keeps a description that starts with " (" whole.
  if (open > 0) description.truncate(open);
  QString patterns = AFilter.Patterns;
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  // "*.*" means every file, as users know it; the dialog's own matching would want a dot.
  patterns.replace(QRegularExpression(QStringLiteral("(^| )\\*\\.\\*(?= |$)")), QStringLiteral("\\1*"));
  return description + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

QString SaveAsExtension(int AFilterIndex) {
  const QList<TDialogFilter>& filters = SaveDialogFilters();
  // Index 0 and indexes past the table fall back to the first filter, ".pas".
  if (AFilterIndex < 1 || AFilterIndex > filters.size()) return filters.first().Extension;
  return filters[AFilterIndex - 1].Extension;
}

QString WithSaveAsExtension(const QString& AFileName, int AFilterIndex) {
  // QFileInfo's suffix is what follows the last dot, so "a.b" keeps its name and "unit1." has an
  // empty suffix.
  if (!QFileInfo(AFileName).suffix().isEmpty()) return AFileName;
  // The last filter's Extension is empty, so the name is returned as typed.
  if (AFilterIndex == AnyFileSaveFilter()) return AFileName;
  QString name = AFileName;
  if (name.endsWith(QLatin1Char('.'))) name.chop(1);  // "unit1." has no extension either
  // Example: "unit1." with filter 7 becomes "unit1" and then "unit1.cpp".
  return name + SaveAsExtension(AFilterIndex);
}

// The last filter's index is the table size, because indexes start at 1.
int AnyFileSaveFilter() { return static_cast<int>(SaveDialogFilters().size()); }

int SaveFilterIndexFor(const QString& AFileName, int ARemembered) {
  const QString suffix = QFileInfo(AFileName).suffix();
  if (suffix.isEmpty()) return ARemembered;
  const QString pattern = QStringLiteral("*.") + suffix;
  const QList<TDialogFilter>& filters = SaveDialogFilters();
  // The last filter is left out of the search; every suffix that no other filter takes ends at
  // that filter below.
  for (int i = 0; i + 1 < filters.size(); ++i) {
    for (const QString& own : filters[i].Patterns.split(QLatin1Char(';'))) {
      // Example: "a.PP" gives "*.PP", which matches "*.pp" of filter 1 ignoring case, so the
      // result is 1.
      if (own.compare(pattern, Qt::CaseInsensitive) == 0) return i + 1;
    }
  }
  return AnyFileSaveFilter();
}

TQorFMXMemoCustomStyler* GetSyntaxStyler(const QList<TQorFMXMemoCustomStyler*>& AStylers, const QString& AExtension) {
  // An empty extension or a lone "." has nothing after the dot, so no styler is looked up.
  if (AExtension.size() < 2) return nullptr;
  // The first character is skipped as the dot; the entries in the stylers' lists are written
  // without it.
  const QStringView extension = QStringView(AExtension).mid(1);
  // Only a whole entry of a styler's list counts (case-insensitive): a substring
  // test took ".c" for Pascal's, whose list holds "inc;". The last styler
  // listing it wins.
  TQorFMXMemoCustomStyler* result = nullptr;
  for (TQorFMXMemoCustomStyler* styler : AStylers) {
    if (!styler) continue;
    for (const QStringView entry : QStringView(styler->Extensions()).split(QLatin1Char(';'))) {
      if (entry.trimmed().compare(extension, Qt::CaseInsensitive) == 0) result = styler;
    }
  }
  return result;
}

TQorFMXMemoCustomStyler* GetSyntaxStylerByName(const QList<TQorFMXMemoCustomStyler*>& AStylers,
                                               const QString& AName) {
  TQorFMXMemoCustomStyler* result = nullptr;
  // Null stylers are skipped and there is no early return, so the last match wins, as in
  // GetSyntaxStyler.
  for (TQorFMXMemoCustomStyler* styler : AStylers) {
    if (styler && styler->StylerName().compare(AName, Qt::CaseInsensitive) == 0) result = styler;
  }
  return result;
}

double ZoomedScale(double AScale, int ASteps) {
  // Rounding to tenths drops floating-point drift; example: 1.0 plus 2 steps gives 1.4, and 4.8
  // plus 2 steps gives 5.2, which clamps to 5.0.
  const double scale = std::round((AScale + ASteps * ZoomStep) * 10.0) / 10.0;
  return std::clamp(scale, MinZoom, MaxZoom);
}

}  // namespace iw
