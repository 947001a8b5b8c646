// Class defaults of the eight language stylers and the ten configured stylers.
#include "StylerTables.h"

#include "CustomStyler.h"
#include "LanguageStylers.h"
#include "StylerKeywords.h"

#include <stdexcept>

namespace {

using namespace TAlphaColors;

// Symbol sets end with CR LF.
const QString PascalSymbols = QStringLiteral(" ,;:.(){}[]=+-*/^%<>#\r\n");
// Shared by the CSS, Basic and SQL class defaults; the only difference from PascalSymbols is that
// '+' is not in it.
const QString PlainSymbols = QStringLiteral(" ,;:.(){}[]=-*/^%<>#\r\n");
// Shared by the Web and JavaScript class defaults and the configured Java styler; unlike the two
// sets above, it has no braces.
const QString ScriptSymbols = QStringLiteral(" ,;:.()[]=-*/^%<>#\r\n");
const QString XmlSymbols = QStringLiteral(" =<?/>#\r\n");
const QString CSharpSymbols = QStringLiteral(" ,;:.()[]=-*/^%&^<>|!~\r\n");
const QString CppSymbols = QStringLiteral(" ,;:.()[]{}=+-*/%&^<>|!~?#\r\n");

// Shared by the Web and JavaScript class defaults and the configured Java styler, each time as a
// second, separate keyword element after the main keyword list.
const QStringList ScriptFunctions = {"alert", "confirm", "prompt", "indexOf", "select", "write", "focus"};

// Builds a keyword element; the bracket, symbol and comment fields keep the empty defaults of
// TElementStyleDef, and AddElementStyle still passes those empty values on to the element.
TElementStyleDef Keywords(const QString& AInfo, TAlphaColor AColor, TFontStyles AStyle, const QStringList& AWords) {
  TElementStyleDef def;
  def.Info = AInfo;
  def.StyleType = stKeyword;
  def.FontColor = AColor;
  def.Style = AStyle;
  def.KeyWords = AWords;
  return def;
}

// One character is both start and end, so the bracket runs from one quote to the next identical
// quote. The style is 0 unless given, as with the bold "Double Quote" of XML and C++.
TElementStyleDef Bracket(const QString& AInfo, TAlphaColor AColor, QChar AQuote, TFontStyles AStyle = 0) {
  TElementStyleDef def;
  def.Info = AInfo;
  def.StyleType = stBracket;
  def.FontColor = AColor;
  def.Style = AStyle;
  def.BracketStart = AQuote;
  def.BracketEnd = AQuote;
  return def;
}

// Style is not set here, so symbol elements always keep the struct default of 0.
TElementStyleDef Symbols(const QString& AInfo, TAlphaColor AColor, const QString& ASymbols) {
  TElementStyleDef def;
  def.Info = AInfo;
  def.StyleType = stSymbol;
  def.FontColor = AColor;
  def.Symbols = ASymbols;
  return def;
}

// A delimited element of its own, added to the element list and separate from the class's
// MultiCommentLeft and MultiCommentRight; Pascal uses it for "(*" "*)" and CData for the CDATA
// markers.
TElementStyleDef Comment(const QString& AInfo, TAlphaColor AColor, const QString& ALeft, const QString& ARight) {
  TElementStyleDef def;
  def.Info = AInfo;
  def.StyleType = stComment;
  def.FontColor = AColor;
  def.CommentLeft = ALeft;
  def.CommentRight = ARight;
  return def;
}

// Character data of XML and HTML: no markup inside, drawn like a comment
// unless the user gives it colours of its own.
TElementStyleDef CData() { return Comment("CDATA section", Black, "<![CDATA[", "]]>"); }

// Builds nine entries in this order: Pascal, CSS, Basic, Web, JavaScript, XML, SQL, C#, C++.
// StylerClassDef searches them by ClassName, and StylerClassDefs hands out this vector unchanged.
std::vector<TStylerClassDef> BuildClassDefs() {
  std::vector<TStylerClassDef> defs;

  TStylerClassDef pascal;
  pascal.ClassName = "TQorFMXMemoPascalStyler";
  pascal.Version = "2.0";
  pascal.Description = "Pascal";
  pascal.StylerName = "Pascal";
  pascal.Extensions = "pas;dpr;dpk;inc";
  pascal.DefaultExtension = ".pas";
  pascal.Filter = "Pascal Files (*.pas,*.dpr,*.dpk,*.inc)|*.pas;*.dpr;*.dpk;*.inc";
  pascal.LineComment = "//";
  pascal.MultiCommentLeft = "{";
  pascal.MultiCommentRight = "}";
  pascal.CommentColor = Navy;
  pascal.NumberColor = Fuchsia;
  pascal.BlockStart = "begin,try,case,class,record";
  pascal.BlockEnd = "end";
  pascal.HexIdentifier = "$";
  // The keyword element must stay first, because BuildConfiguredDefs writes the configured Pascal
  // keywords into Elements[0].
  pascal.Elements = {Keywords("Pascal Standard Default", Green, fsBold, PascalKeyWords()),
                     Bracket("Simple Quote", Blue, u'\''), Bracket("Double Quote", Blue, u'"'),
                     Symbols("Symbols Delimiters", Red, PascalSymbols),
                     Comment("Multi line comment", Black, "(*", "*)")};
  pascal.AutoCompletion = {"ShowMessage()", "MessageDlg()"};
  pascal.HintParameters = {"ShowMessage(const Msg: string);",
                           "MessageDlg(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; "
                           "HelpCtx: Longint): Integer;"};
  // Each entry is Identifier, RegionStart, RegionEnd, RegionType, as in TRegionDef. "procedure"
  // appears twice, once closed by "end" and once with an empty start and "forward".
  // ApplyClassDefaults adds the regions in this order.
  pascal.Regions = {{"procedure", "begin", "end", rtClosed},     {"procedure", "", "forward", rtClosed},
                    {"constructor", "begin", "end", rtClosed},   {"destructor", "begin", "end", rtClosed},
                    {"interface", "interface", "", rtOpen},      {"unit", "unit", "", rtFile},
                    {"implementation", "implementation", "", rtOpen}, {"case", "case", "end", rtIgnore},
                    {"try", "try", "end", rtIgnore},             {"function", "begin", "end", rtClosed},
                    {"{$region", "{$region", "{$endregion", rtClosed}};
  defs.push_back(pascal);

  TStylerClassDef css;
  css.ClassName = "TQorFMXMemoCSSStyler";
  css.Version = "1.0";
  css.Description = "Cascading Style Sheets (CSS)";
  css.StylerName = "Cascading Style Sheets";
  css.Extensions = "css";
  css.DefaultExtension = ".css";
  css.Filter = "Cascading Stylesheets (*.css)|*.css";
  css.MultiCommentLeft = "/*";
  css.MultiCommentRight = "*/";
  css.CommentColor = Navy;
  css.NumberColor = Fuchsia;
  css.Elements = {Keywords("CSS Standard Default", Green, 0, {".H1", ".H2", ".H3", ".H4", ".H5", ".BORDER", ".COMMENT"}),
                  Bracket("Simple Quote", Blue, u'\''), Bracket("Double Quote", Blue, u'"'),
                  Symbols("Symbols Delimiters", Teal, PlainSymbols)};
  defs.push_back(css);

  TStylerClassDef basic;
  basic.ClassName = "TQorFMXMemoBasicStyler";
  basic.Version = "1.0";
  basic.Description = "MS Visual Basic";
  basic.StylerName = "MS Visual Basic";
  basic.Extensions = "bas";
  basic.DefaultExtension = ".bas";
  basic.Filter = "Visual Basic Files (*.bas)|*.bas";
  basic.LineComment = "'";
  basic.MultiCommentLeft = "{";
  basic.MultiCommentRight = "}";
  basic.CommentColor = Navy;
  basic.NumberColor = Fuchsia;
  basic.HexIdentifier = "0x";
  basic.BlockStart = "begin";
  basic.BlockEnd = "end";
  basic.Elements = {Keywords("Basic Standard Default", Green, 0, BasicKeyWords()),
                    Bracket("Simple Quote", Blue, u'\''), Bracket("Double Quote", Blue, u'"'),
                    Symbols("Symbols Delimiters", Teal, PlainSymbols)};
  basic.AutoCompletion = {"ShowMessage", "MessageDlg"};
  basic.HintParameters = {"ShowMessage(string Msg)",
                          "MessageDlg(string Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Longint HelpCtx)"};
  defs.push_back(basic);

  TStylerClassDef web;
  web.ClassName = "TQorFMXMemoWebStyler";
  web.Version = "3.0";
  web.Description = "Web pages";
  web.StylerName = "HTML document";
  web.Extensions = "html;htm";
  web.DefaultExtension = ".html";
  web.Filter = "HTML Document (*.htm,*.html)|*.htm;*.html";
  web.LineComment = "//";
  web.MultiCommentLeft = "<!--";
  web.MultiCommentRight = "-->";
  web.CommentColor = Silver;
  web.NumberColor = Navy;
  web.BlockStart = "{";
  web.BlockEnd = "}";
  // Script words and HTML tags are two separate keyword elements with the same colour and style.
  // CData comes last, so the CDATA markers are an element of their own.
  web.Elements = {Keywords("Script Standard Default", Fuchsia, fsBold, ScriptKeyWords()),
                  Keywords("HTML Standard Default", Fuchsia, fsBold, HtmlKeyWords()),
                  Bracket("Single Quote", Green, u'\''), Bracket("Double Quote", Teal, u'"'),
                  Symbols("Symbols Delimiters", Teal, ScriptSymbols),
                  Keywords("JavaScript Functions", Green, fsBold, ScriptFunctions), CData()};
  web.AutoCompletion = {"alert", "confirm", "prompt"};
  web.HintParameters = {"alert(message)", "confirm(message)", "prompt(message,defaultvalue)"};
  defs.push_back(web);

  TStylerClassDef js;
  js.ClassName = "TQorFMXMemoJavaScriptStyler";
  js.Version = "3.0";
  js.Description = "JavaScript";
  js.StylerName = "JavaScript";
  js.Extensions = "js";
  js.DefaultExtension = ".js";
  js.Filter = "Javascript Files (*.js)|*.js";
  js.LineComment = "//";
  js.MultiCommentLeft = "/*";
  js.MultiCommentRight = "*/";
  // JavaScript sets both Literal and EscapeChar to a backslash. It is the only class that gives
  // EscapeChar, so every other class keeps whatever the styler already has.
  js.Literal = "\\";
  js.CommentColor = Silver;
  js.NumberColor = Navy;
  js.EscapeChar = QStringLiteral("\\");
  js.BlockStart = "{";
  js.BlockEnd = "}";
  js.Elements = {Keywords("Script Standard Default", Fuchsia, fsBold, ScriptKeyWords()),
                 Bracket("Simple Quote", Green, u'\''), Bracket("Double Quote", Teal, u'"'),
                 Symbols("Symbols Delimiters", Teal, ScriptSymbols),
                 Keywords("JavaScript Functions", Green, fsBold, ScriptFunctions)};
  // The lists are copied from web at this point, so web must be filled in before this line. A
  // later change to web's lists would not reach js.
  js.AutoCompletion = web.AutoCompletion;
  js.HintParameters = web.HintParameters;
  defs.push_back(js);

  TStylerClassDef xml;
  xml.ClassName = "TQorFMXMemoXMLStyler";
  xml.Version = "1.0";
  xml.Description = "XML Files (XML)";
  xml.StylerName = "XML Files";
  xml.Extensions = "xml";
  xml.DefaultExtension = ".xml";
  xml.Filter = "XML Files (*.xml)|*.xml";
  xml.MultiCommentLeft = "<!--";
  xml.MultiCommentRight = "-->";
  xml.CommentColor = Navy;
  xml.NumberColor = Fuchsia;
  // Only XML's "Double Quote" is drawn black and bold. Its single quotes stay blue with no style.
  xml.Elements = {Keywords("XML Default", Green, 0, XmlKeyWords()), Bracket("Single quote", Blue, u'\''),
                  Bracket("Double Quote", Black, u'"', fsBold), Symbols("XML delimiters", Teal, XmlSymbols),
                  CData()};
  defs.push_back(xml);

  TStylerClassDef sql;
  sql.ClassName = "TQorFMXMemoSQLStyler";
  sql.Version = "1.0";
  sql.Description = "SQL";
  sql.StylerName = "SQL";
  sql.Extensions = "sql";
  sql.DefaultExtension = ".sql";
  sql.Filter = "SQL Files (*.sql)|*.sql";
  sql.LineComment = "--";
  sql.MultiCommentLeft = "/*";
  sql.MultiCommentRight = "*/";
  sql.CommentColor = Navy;
  sql.NumberColor = Fuchsia;
  sql.Elements = {Keywords("SQL Standard Default", Green, 0, SqlKeyWords()), Bracket("Simple Quote", Blue, u'\''),
                  Bracket("Double Quote", Blue, u'"'), Symbols("Symbols Delimiters", Teal, PlainSymbols)};
  // No HintParameters are given, so ApplyClassDefaults assigns an empty list.
  sql.AutoCompletion = {"SELECT", "WHERE"};
  defs.push_back(sql);

  TStylerClassDef cs;
  cs.ClassName = "TQorFMXMemoCSharpStyler";
  cs.Version = "1.0";
  cs.Description = "C# Styler";
  cs.StylerName = "C# Styler";
  cs.Extensions = "cs";
  cs.DefaultExtension = ".";
  cs.Filter = "C# files|*.cs";
  cs.LineComment = "//";
  cs.MultiCommentLeft = "/*";
  cs.MultiCommentRight = "*/";
  cs.CommentColor = Navy;
  cs.NumberColor = Fuchsia;
  cs.BlockStart = "{";
  cs.BlockEnd = "}";
  cs.Literal = "\\";
  cs.HexIdentifier = "0x";
  // The two extra keyword elements keep region markers and conditional directives apart from the
  // main C# words, so each group can have its own colour.
  cs.Elements = {Keywords("C# Standard Default", Green, fsBold, CSharpKeyWords()),
                 Keywords("C# Regions", Blue, fsBold, {"#region", "#endregion"}),
                 Keywords("C# Conditional defines", Navy, fsBold,
                          {"#if", "#else", "#endif", "#define", "#undef", "#error", "#warning", "#line"}),
                 Bracket("Simple Quote", Blue, u'\''), Bracket("Double Quote", Blue, u'"'),
                 Symbols("Symbols Delimiters", Red, CSharpSymbols)};
  // Namespaces, #region blocks and public or private members each open a closed region; the first
  // three use braces as their start and end.
  cs.Regions = {{"namespace", "{", "}", rtClosed},
                {"#region", "#region", "#endregion", rtClosed},
                {"public", "{", "}", rtClosed},
                {"private", "{", "}", rtClosed}};
  defs.push_back(cs);

  TStylerClassDef cpp;
  cpp.ClassName = "TQorFMXMemoCPPStyler";
  cpp.Version = "1.0";
  cpp.Description = "C++";
  cpp.StylerName = "C++ Files";
  cpp.Extensions = "cpp;h;c;cc;cxx;hpp;hh";
  cpp.DefaultExtension = ".cpp";
  cpp.Filter = "C++ Files (*.cpp;*.h;*.c;*.cc;*.cxx;*.hpp;*.hh)|*.cpp;*.h;*.c;*.cc;*.cxx;*.hpp;*.hh";
  cpp.LineComment = "//";
  cpp.MultiCommentLeft = "/*";
  cpp.MultiCommentRight = "*/";
  // Raw TAlphaColor values are used where no named constant from TAlphaColors is.
  cpp.CommentColor = 0xFFF08080;
  cpp.NumberColor = Fuchsia;
  cpp.BlockStart = "{";
  cpp.BlockEnd = "}";
  cpp.Literal = "\\";
  cpp.HexIdentifier = "0x";
  cpp.Elements = {Keywords("CPP Default", 0xFF8A2BE2, 0, CppKeyWords()), Bracket("Single quote", Blue, u'\''),
                  Bracket("Double Quote", Blue, u'"', fsBold), Symbols("CPP delimiters", Teal, CppSymbols)};
  defs.push_back(cpp);
  return defs;
}

// A class's element list with some font colours (and styles) replaced by Info.
std::vector<TElementStyleDef> Recolored(const QString& AClassName,
                                        std::initializer_list<std::pair<QString, TAlphaColor>> AColors) {
  // Takes a copy of the class's element list, because items is a value, so the shared table is not
  // changed. For each pair, every element whose Info matches exactly gets the new font colour. A
  // name that matches nothing changes nothing, and if a name is repeated, the later pair wins. An
  // unknown class name throws from StylerClassDef.
  std::vector<TElementStyleDef> items = StylerClassDef(AClassName).Elements;
  for (const auto& [info, color] : AColors)
    for (auto& item : items)
      if (item.Info == info) item.FontColor = color;
  return items;
}

// Builds ten entries in the main window's order. Only Pascal (1) and CSS (2) set Tag; the rest
// keep 0. Optional fields left empty mean the class default stays in force when
// CreateConfiguredStylers applies the entry.
std::vector<TConfiguredStylerDef> BuildConfiguredDefs() {
  std::vector<TConfiguredStylerDef> defs;

  TConfiguredStylerDef pascal;
  pascal.ComponentName = "QorFMXMemoPascalStyler1";
  pascal.ClassName = "TQorFMXMemoPascalStyler";
  pascal.Tag = 1;
  pascal.Filter = "Pascal Files (*.pas,*.dpr,*.dpk,*.inc,*.lpr,*.lfm,*spr)|*.pas;*.dpr;*.dpk;*.inc;*.lpr;*.lfm;*.spr";
  pascal.Extensions = "pas;pp;dpr;dpk;dfm;fmx;inc;lpr;lfm;spr;";
  pascal.CommentColor = 0xFF009B05;
  // All five Pascal class elements are given new colours here; their styles and other fields come
  // unchanged from the class table.
  pascal.Elements = Recolored(pascal.ClassName, {{"Pascal Standard Default", 0xFF008EBC},
                                                 {"Simple Quote", 0xFFB87A38},
                                                 {"Double Quote", 0xFFB87A38},
                                                 {"Symbols Delimiters", 0xFFE9E9E9},
                                                 {"Multi line comment", 0xFF009B05}});
  // This replaces the class keyword list with the class words followed by PascalExtraKeyWords. It
  // depends on the keyword element being first in the Pascal class list.
  pascal.Elements[0].KeyWords = PascalKeyWords() + PascalExtraKeyWords();
  defs.push_back(pascal);

  TConfiguredStylerDef css;
  css.ComponentName = "QorFMXMemoCSSStyler1";
  css.ClassName = "TQorFMXMemoCSSStyler";
  css.Tag = 2;
  css.Description = "CSS";
  css.Extensions = "css;";
  // An unchanged copy of the class list. Because it is not empty, CreateConfiguredStylers clears
  // the styler's elements and adds these again.
  css.Elements = StylerClassDef(css.ClassName).Elements;
  defs.push_back(css);

  TConfiguredStylerDef basic;
  basic.ComponentName = "QorFMXMemoBasicStyler1";
  basic.ClassName = "TQorFMXMemoBasicStyler";
  basic.Description = "Basic";
  basic.Extensions = "bas;";
  basic.Elements = StylerClassDef(basic.ClassName).Elements;
  defs.push_back(basic);

  TConfiguredStylerDef js;
  js.ComponentName = "QorFMXMemoJavaScriptStyler1";
  js.ClassName = "TQorFMXMemoJavaScriptStyler";
  js.Extensions = "js;";
  js.Elements = StylerClassDef(js.ClassName).Elements;
  defs.push_back(js);

  TConfiguredStylerDef web;
  web.ComponentName = "QorFMXMemoWebStyler1";
  web.ClassName = "TQorFMXMemoWebStyler";
  web.Description = "Web";
  web.Extensions = "html;htm;";
  web.Elements = StylerClassDef(web.ClassName).Elements;
  defs.push_back(web);

  TConfiguredStylerDef xml;
  xml.ComponentName = "QorFMXMemoXMLStyler1";
  xml.ClassName = "TQorFMXMemoXMLStyler";
  xml.Description = "XML";
  xml.Filter =
      "XML Files (*.xml,*.dproj,*.dproj.local,*.deployproj,*.lpi,*.sproj,*.dsk,*.sfm,*.plist)|*.xml;*.dproj;"
      "*.dproj.local;*.deployproj;*.lpi;*.sproj;*.dsk;*.sfm";
  xml.Extensions = "xml;dproj;dproj.local;deployproj;lpi;sproj;dsk;sfm;plist;";
  xml.CommentColor = 0xFF32CD32;
  // Only the two quote elements get new colours. The keywords, symbols and CDATA elements keep the
  // XML class colours.
  xml.Elements = Recolored(xml.ClassName, {{"Single quote", 0xFF7FFFD4}, {"Double Quote", 0xFF5F9EA0}});
  defs.push_back(xml);

  TConfiguredStylerDef sql;
  sql.ComponentName = "QorFMXMemoSQLStyler1";
  sql.ClassName = "TQorFMXMemoSQLStyler";
  sql.Extensions = "sql;";
  sql.Elements = StylerClassDef(sql.ClassName).Elements;
  defs.push_back(sql);

  TConfiguredStylerDef cs;
  cs.ComponentName = "QorFMXMemoCSharpStyler1";
  cs.ClassName = "TQorFMXMemoCSharpStyler";
  cs.Description = "C#";
  cs.Extensions = "cs;";
  cs.Elements = StylerClassDef(cs.ClassName).Elements;
  defs.push_back(cs);

  TConfiguredStylerDef cpp;
  cpp.ComponentName = "QorFMXMemoCPPStyler";
  cpp.ClassName = "TQorFMXMemoCPPStyler";
  cpp.Extensions = "cpp;h;c;cc;cxx;hpp;hh;";
  cpp.Elements = StylerClassDef(cpp.ClassName).Elements;
  defs.push_back(cpp);

  TConfiguredStylerDef java;
  java.ComponentName = "QorFMXMemoJavaStyler";
  // Built on the JavaScript class. Its filter, default extension, styler name, extensions and
  // number colour override the class values. Its five elements replace the JavaScript element
  // list, so no JavaScript keywords remain.
  java.ClassName = "TQorFMXMemoJavaScriptStyler";
  java.Filter = "Javascript Files (*.java)|*.java";
  java.DefaultExtension = ".java";
  java.StylerName = "Java";
  java.Extensions = "java;";
  java.NumberColor = 0xFFFFE4B5;
  java.Elements = {Keywords("Java Default", Fuchsia, fsBold, JavaKeyWords()), Bracket("Simple Quote", Green, u'\''),
                   Bracket("Double Quote", Teal, u'"'), Symbols("Symbols Delimiters", Teal, ScriptSymbols),
                   Keywords("Java Functions", Green, fsBold, ScriptFunctions)};
  defs.push_back(java);
  return defs;
}

}  // namespace

const std::vector<TStylerClassDef>& StylerClassDefs() {
  // The function-local static is built once, on the first call, and C++ makes that first build
  // thread-safe. Every caller gets a reference to the same vector, and it lives until the program
  // ends.
  static const std::vector<TStylerClassDef> defs = BuildClassDefs();
  return defs;
}

// Searches the table linearly by exact, case-sensitive ClassName and returns the first match. Any
// other name throws std::out_of_range with the name in the message. The returned reference points
// into the static table.
const TStylerClassDef& StylerClassDef(const QString& AClassName) {
  for (const auto& def : StylerClassDefs())
    if (def.ClassName == AClassName) return def;
  throw std::out_of_range("unknown styler class " + AClassName.toStdString());
}

const std::vector<TConfiguredStylerDef>& ConfiguredStylerDefs() {
  // The first call runs BuildConfiguredDefs, which calls StylerClassDef. That builds the class
  // table first if it does not exist yet.
  static const std::vector<TConfiguredStylerDef> defs = BuildConfiguredDefs();
  return defs;
}

// Appends one new element through AStyles.Add and copies every field, whatever the StyleType, so a
// keyword element also gets empty bracket and symbol values. The font starts as a default
// TElementFont with only its Style set.
void AddElementStyle(TElementStyles& AStyles, const TElementStyleDef& ADef) {
  TElementStyle* item = AStyles.Add();
  item->SetInfo(ADef.Info);
  item->SetStyleType(ADef.StyleType);
  item->SetFontColor(ADef.FontColor);
  TElementFont font;
  font.Style = ADef.Style;
  item->SetFont(font);
  item->SetKeyWords(ADef.KeyWords);
  item->SetBracketStart(ADef.BracketStart);
  item->SetBracketEnd(ADef.BracketEnd);
  item->SetSymbols(ADef.Symbols);
  item->SetCommentLeft(ADef.CommentLeft);
  item->SetCommentRight(ADef.CommentRight);
}

// Scalar settings are overwritten. Elements and regions are appended without clearing, so calling
// this twice on one styler doubles them. The comment style always gets fsItalic and the number
// style fsBold, each with the class colour.
void ApplyClassDefaults(TQorFMXMemoCustomStyler& AStyler, const TStylerClassDef& ADef) {
  AStyler.SetDescription(ADef.Description);
  AStyler.SetStylerName(ADef.StylerName);
  AStyler.SetExtensions(ADef.Extensions);
  AStyler.SetDefaultExtension(ADef.DefaultExtension);
  AStyler.SetFilter(ADef.Filter);
  AStyler.SetLineComment(ADef.LineComment);
  AStyler.SetMultiCommentLeft(ADef.MultiCommentLeft);
  AStyler.SetMultiCommentRight(ADef.MultiCommentRight);
  AStyler.SetCommentStyle({ADef.CommentColor, 0, fsItalic});
  AStyler.SetNumberStyle({ADef.NumberColor, 0, fsBold});
  AStyler.SetBlockStart(ADef.BlockStart);
  AStyler.SetBlockEnd(ADef.BlockEnd);
  AStyler.SetHexIdentifier(ADef.HexIdentifier);
  AStyler.SetLiteral(ADef.Literal);
  // EscapeChar is set only when the class gives one; otherwise the styler keeps its current value.
  if (ADef.EscapeChar) AStyler.SetEscapeChar(*ADef.EscapeChar);
  // Elements go after any the styler already holds, in table order.
  for (const auto& item : ADef.Elements) AddElementStyle(AStyler.AllStyles(), item);
  AStyler.SetAutoCompletion(ADef.AutoCompletion);
  AStyler.HintParameter().Parameters = ADef.HintParameters;
  for (const auto& region : ADef.Regions)
    AStyler.RegionDefinitions().Add(region.Identifier, region.RegionStart, region.RegionEnd, region.RegionType);
}

// Matches the nine class names exactly and passes AOwner to the new object's constructor. Any
// other name, including an empty one, gives nullptr.
TQorFMXMemoCustomStyler* CreateStylerOfClass(const QString& AClassName, QObject* AOwner) {
  if (AClassName == "TQorFMXMemoPascalStyler") return new TQorFMXMemoPascalStyler(AOwner);
  if (AClassName == "TQorFMXMemoCSSStyler") return new TQorFMXMemoCSSStyler(AOwner);
  if (AClassName == "TQorFMXMemoBasicStyler") return new TQorFMXMemoBasicStyler(AOwner);
  if (AClassName == "TQorFMXMemoWebStyler") return new TQorFMXMemoWebStyler(AOwner);
  if (AClassName == "TQorFMXMemoJavaScriptStyler") return new TQorFMXMemoJavaScriptStyler(AOwner);
  if (AClassName == "TQorFMXMemoXMLStyler") return new TQorFMXMemoXMLStyler(AOwner);
  if (AClassName == "TQorFMXMemoSQLStyler") return new TQorFMXMemoSQLStyler(AOwner);
  if (AClassName == "TQorFMXMemoCSharpStyler") return new TQorFMXMemoCSharpStyler(AOwner);
  if (AClassName == "TQorFMXMemoCPPStyler") return new TQorFMXMemoCPPStyler(AOwner);
  return nullptr;
}

// For each configured entry in order, it creates the styler and names it. Then it applies only the
// stored values that are present, replaces the element list when one is stored, and calls Loaded
// last. The returned list has the same order as ConfiguredStylerDefs.
QList<TQorFMXMemoCustomStyler*> CreateConfiguredStylers(QObject* AOwner) {
  QList<TQorFMXMemoCustomStyler*> stylers;
  for (const auto& def : ConfiguredStylerDefs()) {
    TQorFMXMemoCustomStyler* styler = CreateStylerOfClass(def.ClassName, AOwner);
    styler->setObjectName(def.ComponentName);
    styler->SetTag(def.Tag);
    if (def.Description) styler->SetDescription(*def.Description);
    if (def.Filter) styler->SetFilter(*def.Filter);
    if (def.DefaultExtension) styler->SetDefaultExtension(*def.DefaultExtension);
    if (def.StylerName) styler->SetStylerName(*def.StylerName);
    if (def.Extensions) styler->SetExtensions(*def.Extensions);
    if (def.MultiCommentLeft) styler->SetMultiCommentLeft(*def.MultiCommentLeft);
    if (def.MultiCommentRight) styler->SetMultiCommentRight(*def.MultiCommentRight);
    // Only TextColor is replaced, so the style flags and the other fields of the styler's current
    // comment style are kept.
    if (def.CommentColor) {
      TCharStyle style = styler->CommentStyle();
      style.TextColor = *def.CommentColor;
      styler->SetCommentStyle(style);
    }
    if (def.NumberColor) {
      TCharStyle style = styler->NumberStyle();
      style.TextColor = *def.NumberColor;
      styler->SetNumberStyle(style);
    }
    // A stored list replaces the defaults; reading it clears them first.
    if (!def.Elements.empty()) {
      // The list is cleared first; without this, the stored elements would be appended after the
      // class defaults and each element would appear twice.
      styler->AllStyles().Clear();
      for (const auto& item : def.Elements) AddElementStyle(styler->AllStyles(), item);
    }
    // Loaded runs after every stored value and element is in place, so it sees the final settings.
    styler->Loaded();
    stylers.append(styler);
  }
  return stylers;
}
