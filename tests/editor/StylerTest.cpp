// Styler model: element styles, copying, loading, comment-delimiter queries,
// and the configured stylers against their tables.
#include "editor/CustomStyler.h"
#include "editor/LanguageStylers.h"
#include "editor/StylerKeywords.h"
#include "editor/StylerTables.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Flattens an element style into one "|"-separated string, so a whole list of styles compares in
// one EXPECT_EQ and a mismatch prints readably. The font colour is written as 8 zero-padded hex
// digits, and a null bracket character prints as nothing. The two bracket fields share one slot
// with no separator, so '(' and ')' give "()".
QString ElementDump(const TElementStyle& AItem) {
  return QStringLiteral("%1|%2|%3|%4|%5|%6%7|%8|%9|%10")
      .arg(AItem.Info())
      .arg(AItem.StyleType())
      .arg(AItem.FontColor(), 8, 16, QChar(u'0'))
      .arg(AItem.Font().Style)
      .arg(AItem.KeyWords().join(u','))
      .arg(AItem.BracketStart().isNull() ? QString() : QString(AItem.BracketStart()))
      .arg(AItem.BracketEnd().isNull() ? QString() : QString(AItem.BracketEnd()))
      .arg(AItem.Symbols())
      .arg(AItem.CommentLeft())
      .arg(AItem.CommentRight());
}

// Adds the definition to a fresh, empty TElementStyles and dumps item 0, so a table definition and
// a styler's created item come out in the same string format.
QString ElementDump(const TElementStyleDef& ADef) {
  TElementStyles styles;
  AddElementStyle(styles, ADef);
  return ElementDump(*styles.GetItem(0));
}

// Keeps the styles' order, so the comparisons below also check that items are created in table
// order.
QStringList ElementDumps(const TQorFMXMemoCustomStyler& AStyler) {
  QStringList list;
  for (int i = 0; i < AStyler.AllStyles().Count(); ++i) list << ElementDump(*AStyler.AllStyles().GetItem(i));
  return list;
}

// Returns the configured value when the optional holds one, else the class default; this mirrors
// how a per-styler definition overrides its class definition.
template <typename T>
T ValueOr(const std::optional<T>& AValue, const T& ADefault) {
  return AValue ? *AValue : ADefault;
}

// Tries each listed class in turn and returns the first match's Version. A styler of any other
// class yields an empty string, which is then compared to its class definition's Version.
QString VersionOf(const TQorFMXMemoCustomStyler* AStyler) {
#define IW_VERSION_OF(ClassName) \
  if (auto* s = dynamic_cast<const ClassName*>(AStyler)) return s->Version();
  IW_VERSION_OF(TQorFMXMemoPascalStyler)
  IW_VERSION_OF(TQorFMXMemoCSSStyler)
  IW_VERSION_OF(TQorFMXMemoBasicStyler)
  IW_VERSION_OF(TQorFMXMemoWebStyler)
  IW_VERSION_OF(TQorFMXMemoJavaScriptStyler)
  IW_VERSION_OF(TQorFMXMemoXMLStyler)
  IW_VERSION_OF(TQorFMXMemoSQLStyler)
  IW_VERSION_OF(TQorFMXMemoCSharpStyler)
  IW_VERSION_OF(TQorFMXMemoCPPStyler)
#undef IW_VERSION_OF
  return {};
}

}  // namespace

// Index i pairs the i-th definition with the i-th created styler, so the factory must create
// stylers in the table's order.
TEST(Styler, FactoryFollowsItsTables) {
  QObject owner;
  const QList<TQorFMXMemoCustomStyler*> stylers = CreateConfiguredStylers(&owner);
  const auto& defs = ConfiguredStylerDefs();
  // Both counts are pinned at ten, so adding a styler means updating this test and the
  // stored-values table below.
  ASSERT_EQ(stylers.size(), 10);
  ASSERT_EQ(defs.size(), 10u);
  for (size_t i = 0; i < defs.size(); ++i) {
    const TConfiguredStylerDef& def = defs[i];
    // The class definition supplies the fallback for every field the configured definition leaves
    // unset.
    const TStylerClassDef& cls = StylerClassDef(def.ClassName);
    const TQorFMXMemoCustomStyler* s = stylers[static_cast<int>(i)];
    SCOPED_TRACE(def.ComponentName.toStdString());
    // Parenting to owner lets Qt's object tree delete the stylers when owner goes out of scope.
    EXPECT_EQ(s->parent(), &owner);
    EXPECT_EQ(s->Name(), def.ComponentName);
    EXPECT_EQ(VersionOf(s), cls.Version);
    EXPECT_EQ(s->Tag(), def.Tag);
    EXPECT_EQ(s->Description(), ValueOr(def.Description, cls.Description));
    EXPECT_EQ(s->Filter(), ValueOr(def.Filter, cls.Filter));
    EXPECT_EQ(s->DefaultExtension(), ValueOr(def.DefaultExtension, cls.DefaultExtension));
    EXPECT_EQ(s->StylerName(), ValueOr(def.StylerName, cls.StylerName));
    EXPECT_EQ(s->Extensions(), ValueOr(def.Extensions, cls.Extensions));
    // Line comment, block delimiters, hex identifier and literal have no per-styler override here;
    // they always come from the class.
    EXPECT_EQ(s->LineComment(), cls.LineComment);
    EXPECT_EQ(s->MultiCommentLeft(), ValueOr(def.MultiCommentLeft, cls.MultiCommentLeft));
    EXPECT_EQ(s->MultiCommentRight(), ValueOr(def.MultiCommentRight, cls.MultiCommentRight));
    // The comment style is always italic and the number style always bold, each with background 0;
    // only the text colour can be overridden.
    EXPECT_EQ(s->CommentStyle(), (TCharStyle{ValueOr(def.CommentColor, cls.CommentColor), 0, fsItalic}));
    EXPECT_EQ(s->NumberStyle(), (TCharStyle{ValueOr(def.NumberColor, cls.NumberColor), 0, fsBold}));
    EXPECT_EQ(s->BlockStart(), cls.BlockStart);
    EXPECT_EQ(s->BlockEnd(), cls.BlockEnd);
    EXPECT_EQ(s->HexIdentifier(), cls.HexIdentifier);
    EXPECT_EQ(s->Literal(), cls.Literal);
    // A class without its own escape character must give the one-character fallback string.
    EXPECT_EQ(s->EscapeChar(), ValueOr(cls.EscapeChar, QString(QChar(0xFF))));
    EXPECT_EQ(s->AutoCompletion(), cls.AutoCompletion);
    EXPECT_EQ(s->HintParameter().Parameters, cls.HintParameters);
    EXPECT_EQ(s->RegionDefinitions().Count(), static_cast<int>(cls.Regions.size()));
    QStringList expected;
    // The styler's items must match its definition's elements one for one, in order.
    for (const auto& item : def.Elements) expected << ElementDump(item);
    EXPECT_EQ(ElementDumps(*s), expected);
    // Every item, whatever its definition, carries the same font family, size 8 and background 0.
    for (int k = 0; k < s->AllStyles().Count(); ++k) {
      EXPECT_EQ(s->AllStyles().GetItem(k)->Font().Family, "Courier New");
      EXPECT_EQ(s->AllStyles().GetItem(k)->Font().Size, 8);
      EXPECT_EQ(s->AllStyles().GetItem(k)->BGColor(), 0u);
    }
  }
}

// Values as the main window's stylers must carry them (names are settings keys).
TEST(Styler, ConfiguredStylersMatchTheirStoredValues) {
  // KeywordCounts holds one entry per keyword-type element, in item order; any other element type
  // adds nothing.
  struct TRow {
    const char* Component;
    const char* StylerName;
    const char* Description;
    const char* Extensions;
    const char* Infos;  // element-style Info names joined by "/"
    std::vector<int> KeywordCounts;
  };
  // Rows follow creation order, so row i describes stylers[i]; the spot checks below index stylers
  // by this order.
  const TRow rows[] = {
      {"QorFMXMemoPascalStyler1", "Pascal", "Pascal", "pas;pp;dpr;dpk;dfm;fmx;inc;lpr;lfm;spr;",
       "Pascal Standard Default/Simple Quote/Double Quote/Symbols Delimiters/Multi line comment", {113}},
      {"QorFMXMemoCSSStyler1", "Cascading Style Sheets", "CSS", "css;",
       "CSS Standard Default/Simple Quote/Double Quote/Symbols Delimiters", {7}},
      {"QorFMXMemoBasicStyler1", "MS Visual Basic", "Basic", "bas;",
       "Basic Standard Default/Simple Quote/Double Quote/Symbols Delimiters", {101}},
      {"QorFMXMemoJavaScriptStyler1", "JavaScript", "JavaScript", "js;",
       "Script Standard Default/Simple Quote/Double Quote/Symbols Delimiters/JavaScript Functions", {24, 7}},
      {"QorFMXMemoWebStyler1", "HTML document", "Web", "html;htm;",
       "Script Standard Default/HTML Standard Default/Single Quote/Double Quote/Symbols Delimiters/"
       "JavaScript Functions/CDATA section",
       {24, 48, 7}},
      {"QorFMXMemoXMLStyler1", "XML Files", "XML", "xml;dproj;dproj.local;deployproj;lpi;sproj;dsk;sfm;plist;",
       "XML Default/Single quote/Double Quote/XML delimiters/CDATA section", {22}},
      {"QorFMXMemoSQLStyler1", "SQL", "SQL", "sql;",
       "SQL Standard Default/Simple Quote/Double Quote/Symbols Delimiters", {51}},
      {"QorFMXMemoCSharpStyler1", "C# Styler", "C#", "cs;",
       "C# Standard Default/C# Regions/C# Conditional defines/Simple Quote/Double Quote/Symbols Delimiters",
       {82, 2, 8}},
      {"QorFMXMemoCPPStyler", "C++ Files", "C++", "cpp;h;c;cc;cxx;hpp;hh;",
       "CPP Default/Single quote/Double Quote/CPP delimiters",
       {146}},
      {"QorFMXMemoJavaStyler", "Java", "JavaScript", "java;",
       "Java Default/Simple Quote/Double Quote/Symbols Delimiters/Java Functions", {46, 7}},
  };
  QObject owner;
  const QList<TQorFMXMemoCustomStyler*> stylers = CreateConfiguredStylers(&owner);
  // A styler added to the factory without a matching row fails here first.
  ASSERT_EQ(stylers.size(), static_cast<qsizetype>(std::size(rows)));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const TRow& row = rows[i];
    const TQorFMXMemoCustomStyler* s = stylers[static_cast<int>(i)];
    SCOPED_TRACE(row.Component);
    EXPECT_EQ(s->Name(), row.Component);
    EXPECT_EQ(s->StylerName(), row.StylerName);
    EXPECT_EQ(s->Description(), row.Description);
    EXPECT_EQ(s->Extensions(), row.Extensions);
    QStringList infos;
    std::vector<int> counts;
    for (int k = 0; k < s->AllStyles().Count(); ++k) {
      const TElementStyle* item = s->AllStyles().GetItem(k);
      // DisplayName, not Info, is collected, so an item's display name must match its stored Info
      // name.
      infos << item->DisplayName();
      // Only stKeyword items count; the JavaScript row has two keyword elements, giving {24, 7}.
      if (item->StyleType() == stKeyword) counts.push_back(static_cast<int>(item->KeyWords().size()));
    }
    EXPECT_EQ(infos.join(u'/'), row.Infos);
    EXPECT_EQ(counts, row.KeywordCounts);
  }

  // Spot values that the generic comparison cannot catch.
  const TQorFMXMemoCustomStyler* pascal = stylers[0];
  // Exact colours and positions catch changes that still leave names and counts intact.
  EXPECT_EQ(pascal->CommentStyle().TextColor, 0xFF009B05u);
  EXPECT_EQ(pascal->AllStyles()[0]->FontColor(), 0xFF008EBCu);
  EXPECT_EQ(pascal->AllStyles()[0]->Font().Style, fsBold);
  // First, 94th and last keywords pin the list's order, not just its length.
  EXPECT_EQ(pascal->AllStyles()[0]->KeyWords().first(), "UNIT");
  EXPECT_EQ(pascal->AllStyles()[0]->KeyWords()[93], "DEPRECATED");
  EXPECT_EQ(pascal->AllStyles()[0]->KeyWords().last(), "WRITE");
  // The delimiter set includes CR and LF, so line breaks end a word.
  EXPECT_EQ(pascal->AllStyles()[3]->Symbols(), QStringLiteral(" ,;:.(){}[]=+-*/^%<>#\r\n"));
  EXPECT_EQ(pascal->AllStyles()[3]->FontColor(), 0xFFE9E9E9u);
  EXPECT_EQ(pascal->AllStyles()[4]->CommentLeft(), "(*");
  EXPECT_EQ(pascal->Filter(),
            "Pascal Files (*.pas,*.dpr,*.dpk,*.inc,*.lpr,*.lfm,*spr)|*.pas;*.dpr;*.dpk;*.inc;*.lpr;*.lfm;*.spr");
  // Index 8 is the C++ row of the table above.
  const TQorFMXMemoCustomStyler* cpp = stylers[8];
  EXPECT_EQ(cpp->MultiCommentLeft(), "/*");
  EXPECT_EQ(cpp->LineComment(), "//");
  EXPECT_EQ(cpp->CommentStyle().TextColor, 0xFFF08080u);
  // A non-ASCII keyword must survive into the list unchanged.
  EXPECT_TRUE(cpp->AllStyles()[0]->KeyWords().contains(QString::fromUtf16(u"делегат")));
  // Index 9 is the Java row.
  EXPECT_EQ(stylers[9]->NumberStyle().TextColor, 0xFFFFE4B5u);
  EXPECT_EQ(stylers[9]->EscapeChar(), "\\");
  EXPECT_EQ(stylers[5]->AllStyles()[2]->FontColor(), 0xFF5F9EA0u);
  EXPECT_EQ(stylers[5]->AllStyles()[2]->Font().Style, fsBold);
  EXPECT_EQ(stylers[7]->AllStyles()[5]->Symbols(), QStringLiteral(" ,;:.()[]=-*/^%&^<>|!~\r\n"));
  EXPECT_EQ(stylers[7]->Literal(), "\\");
  // The shared keyword lists keep duplicate entries: "WINDOW" appears twice.
  EXPECT_EQ(ScriptKeyWords().count(u"WINDOW"), 2);
  EXPECT_EQ(BasicKeyWords().count(u"SHARED"), 2);
}

// A styler built in code keeps its constructor items; calling Loaded replaces them with whatever
// the form stored.
TEST(Styler, ClassDefaultsAndLoading) {
  TQorFMXMemoPascalStyler inCode;
  EXPECT_EQ(inCode.AllStyles().Count(), 5);  // created in code: keeps the constructor's items
  EXPECT_EQ(inCode.Version(), "2.0");
  EXPECT_EQ(inCode.Extensions(), "pas;dpr;dpk;inc");
  EXPECT_EQ(inCode.URLStyle(), (TCharStyle{TAlphaColors::Blue, 0, fsUnderline}));
  EXPECT_EQ(inCode.HighlightStyle(), (TCharStyle{TAlphaColors::White, TAlphaColors::Green, 0}));
  EXPECT_EQ(inCode.NumericChars(), "+-.0123456789");
  EXPECT_EQ(inCode.RegionDefinitions().Count(), 11);
  EXPECT_EQ(inCode.RegionDefinitions().GetItem(10)->RegionEnd(), "{$endregion");

  // With no stored items, Loaded leaves the list empty rather than restoring the five defaults.
  TQorFMXMemoPascalStyler storedEmpty;  // loaded from a form that stores no items
  storedEmpty.Loaded();
  EXPECT_EQ(storedEmpty.AllStyles().Count(), 0);

  // Items stored before Loaded are kept as they are, in order.
  TQorFMXMemoPascalStyler stored;  // loaded from a form that stores two items
  stored.AllStyles().Clear();
  stored.AllStyles().Add()->SetInfo("A");
  stored.AllStyles().Add()->SetInfo("B");
  stored.Loaded();
  EXPECT_EQ(stored.AllStyles().Count(), 2);
  EXPECT_EQ(stored.AllStyles()[1]->DisplayName(), "B");
  // An item with no Info shows its class name as DisplayName.
  EXPECT_EQ(stored.AllStyles().Add()->DisplayName(), "TElementStyle");
  // Index 7 lies past the three items, and GetItem throws rather than returning null.
  EXPECT_THROW(stored.AllStyles().GetItem(7), std::out_of_range);
}

// Assign copies values from another styler; the target's region definitions and Version stay its
// own.
TEST(Styler, AssignCopiesValuesNotObjects) {
  TQorFMXMemoPascalStyler source;
  TQorFMXMemoCSSStyler copy;
  copy.Assign(&source);
  EXPECT_EQ(copy.StylerName(), "Pascal");
  EXPECT_EQ(copy.MultiCommentLeft(), "{");
  EXPECT_EQ(ElementDumps(copy), ElementDumps(source));
  EXPECT_EQ(copy.RegionDefinitions().Count(), 0);  // not copied
  EXPECT_EQ(copy.Version(), "1.0");

  // Changing the copy afterwards must leave the source untouched: styles and items are not shared.
  TCharStyle highlight = copy.HighlightStyle();
  highlight.BkColor = TAlphaColors::Red;
  copy.SetHighlightStyle(highlight);
  copy.AllStyles()[0]->SetFontColor(TAlphaColors::Red);
  EXPECT_EQ(source.HighlightStyle().BkColor, TAlphaColors::Green);
  EXPECT_EQ(source.AllStyles()[0]->FontColor(), TAlphaColors::Green);

  QObject other;
  // Assign from an object that is not a styler changes nothing.
  copy.Assign(&other);  // another class: nothing changes
  EXPECT_EQ(copy.StylerName(), "Pascal");
  // Index 2 sets the number style; index 4 leaves the comment style at Navy.
  copy.SetCharStyle(4, {1, 2, 3});
  copy.SetCharStyle(2, {TAlphaColors::Red, 0, 0});
  EXPECT_EQ(copy.NumberStyle().TextColor, TAlphaColors::Red);
  EXPECT_EQ(copy.CommentStyle().TextColor, TAlphaColors::Navy);

  // THintParameter::Assign copies HintCharStart but leaves Parameters empty.
  THintParameter hints;
  hints.Parameters = {"x"};
  hints.HintCharStart = u'[';
  THintParameter target;
  target.Assign(hints);
  EXPECT_EQ(target.HintCharStart, u'[');
  EXPECT_TRUE(target.Parameters.isEmpty());
}

// Positions are 1-based starts of the delimiter, and 0 means none. In "a { b (* c" the "(*" begins
// at index 6, giving 7.
TEST(Styler, CommentDelimiterQueries) {
  TQorFMXMemoPascalStyler pascal;
  TCommentDelimiter d;
  // The element-style comment wins even when "{" comes first.
  EXPECT_EQ(pascal.FindCommentStart(u"a { b (* c", d), 7);
  // KindIndex 4 points at the comment element; 255 marks the styler's own multi-line pair.
  EXPECT_EQ(d.Len, 2);
  EXPECT_EQ(d.KindIndex, 4);
  // ColorIndex -1 means the styler's comment colours apply instead of the element's.
  EXPECT_EQ(d.ColorIndex, 4);  // black text but no white background: its own colours
  // With no "(*" left, the styler's "{" at index 2 is found, giving 3.
  EXPECT_EQ(pascal.FindCommentStart(u"a { b", d), 3);
  EXPECT_EQ(d.KindIndex, 255);
  EXPECT_EQ(d.ColorIndex, -1);
  // The styler's own closing wins even when "*)" comes first.
  EXPECT_EQ(pascal.FindCommentEnd(u"a *) b }", d), 8);
  EXPECT_EQ(d.KindIndex, 255);
  EXPECT_EQ(pascal.FindCommentEnd(u"a *) b", d), 3);
  EXPECT_EQ(d.KindIndex, 4);
  // No closing delimiter at all yields 0.
  EXPECT_EQ(pascal.FindCommentEnd(u"nothing", d), 0);
  EXPECT_TRUE(pascal.HasCommentStyle());
  EXPECT_TRUE(pascal.HasMultiLineComment());

  TQorFMXMemoCustomStyler bare;  // no own pair, no comment element
  EXPECT_EQ(bare.FindCommentStart(u"{ /* <!--", d), 0);
  EXPECT_FALSE(bare.HasMultiLineComment());
  EXPECT_FALSE(bare.HasCommentStyle());

  // An element that is black on a white background counts as plain, so comment colours apply
  // again.
  pascal.AllStyles()[4]->SetFontColor(TAlphaColors::Black);
  pascal.AllStyles()[4]->SetBGColor(TAlphaColors::White);
  pascal.FindCommentStart(u"(*", d);
  EXPECT_EQ(d.ColorIndex, -1);  // plain black on white: comment colours
}

// Region start and identifier setters trim surrounding blanks and tabs, and a new region defaults
// to rtClosed.
TEST(Styler, SmallParts) {
  TRegionDefinitions regions;
  TRegionDefinition* region = regions.Add();
  region->SetRegionStart("  begin \t");
  region->SetIdentifier(" procedure ");
  EXPECT_EQ(region->RegionStart(), "begin");
  EXPECT_EQ(region->Identifier(), "procedure");
  EXPECT_EQ(region->RegionType(), rtClosed);

  TQorFMXMemoPascalStyler pascal;
  // Quotes and delimiters are word boundaries; letters are not.
  EXPECT_TRUE(pascal.AllStyles().IsWordBoundary(u';'));
  EXPECT_TRUE(pascal.AllStyles().IsWordBoundary(u'"'));
  EXPECT_FALSE(pascal.AllStyles().IsWordBoundary(u'a'));

  // Changes that alter scanning move the revision; colours do not need to.
  const uint64_t before = pascal.Revision();
  // Changing a comment delimiter alters scanning, so the revision must grow, yet Modified stays
  // false.
  pascal.AllStyles()[4]->SetCommentLeft("(+");
  EXPECT_GT(pascal.Revision(), before);
  EXPECT_FALSE(pascal.AllStyles().Modified());
  // Deleting an item sets Modified.
  pascal.AllStyles().Delete(0);
  EXPECT_TRUE(pascal.AllStyles().Modified());
}
