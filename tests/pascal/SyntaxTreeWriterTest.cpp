// Syntax-tree XML: exact text of hand-built trees, escaping, and that our
// XML reader takes what the writer gives.
#include "pascal/SyntaxTreeWriter.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "platform/TextFile.h"

using namespace iw;

namespace {

template <class T>
T* Add(TSyntaxNode& AParent, TSyntaxNodeType ATyp, int ALine, int ACol) {
  auto* node = static_cast<T*>(AParent.AddChild(std::make_unique<T>(ATyp)));
  node->SetLine(ALine);
  node->SetCol(ACol);
  return node;
}

// unit A; interface type T = Integer; implementation procedure P; begin end; end.
// with a few made-up attributes and values to show every piece of a tag.
std::unique_ptr<TSyntaxNode> SampleTree() {
  auto root = std::make_unique<TSyntaxNode>(ntUnit);
  root->SetLine(-1);
  root->SetCol(-1);
  root->SetAttribute(anName, u"A");
  TSyntaxNode* intf = Add<TSyntaxNode>(*root, ntInterface, 1, 9);
  TSyntaxNode* decl = Add<TSyntaxNode>(*intf, ntTypeDecl, 2, 6);
  decl->SetAttribute(anName, u"T");
  TSyntaxNode* type = Add<TSyntaxNode>(*decl, ntType, 2, 10);
  // Set out of order: written in the order of the attribute names.
  type->SetAttribute(anName, u"Integer");
  type->SetAttribute(anType, u"");
  TSyntaxNode* impl = Add<TSyntaxNode>(*root, ntImplementation, 3, 1);
  TSyntaxNode* method = Add<TSyntaxNode>(*impl, ntMethod, 4, 1);
  method->SetAttribute(anKind, u"procedure");
  method->SetAttribute(anName, u"P");
  auto* statements = Add<TCompoundSyntaxNode>(*method, ntStatements, 4, 14);
  statements->SetEndLine(4);
  statements->SetEndCol(23);
  auto* literal = Add<TValuedSyntaxNode>(*statements, ntLiteral, 5, 8);
  literal->SetValue(u"It's <a> & \"b\"");
  literal->SetAttribute(anType, u"string");
  statements->AddChild(std::make_unique<TValuedSyntaxNode>(ntName));  // never positioned, empty value
  return root;
}

}  // namespace

TEST(SyntaxTreeWriter, FormattedTextIsExact) {
  const std::u16string expected =
      u"<?xml version=\"1.0\"?>\r\n"
      u"<UNIT line=\"-1\" col=\"-1\" name=\"A\">\r\n"
      u"  <INTERFACE line=\"1\" col=\"9\">\r\n"
      u"    <TYPEDECL line=\"2\" col=\"6\" name=\"T\">\r\n"
      u"      <TYPE line=\"2\" col=\"10\" type=\"\" name=\"Integer\"/>\r\n"
      u"    </TYPEDECL>\r\n"
      u"  </INTERFACE>\r\n"
      u"  <IMPLEMENTATION line=\"3\" col=\"1\">\r\n"
      u"    <METHOD line=\"4\" col=\"1\" kind=\"procedure\" name=\"P\">\r\n"
      u"      <STATEMENTS begin_line=\"4\" begin_col=\"14\" end_line=\"4\" end_col=\"23\">\r\n"
      u"        <LITERAL line=\"5\" col=\"8\" value=\"It&apos;s &lt;a&gt; &amp; &quot;b&quot;\" type=\"string\"/>\r\n"
      u"        <NAME line=\"0\" col=\"0\" value=\"\"/>\r\n"
      u"      </STATEMENTS>\r\n"
      u"    </METHOD>\r\n"
      u"  </IMPLEMENTATION>\r\n"
      u"</UNIT>\r\n";
  EXPECT_EQ(SyntaxTreeToXml(*SampleTree()), expected);
}

TEST(SyntaxTreeWriter, UnformattedTextDropsIndentationAndLineBreaks) {
  auto root = std::make_unique<TSyntaxNode>(ntUnit);
  Add<TSyntaxNode>(*Add<TSyntaxNode>(*root, ntInterface, 1, 9), ntUses, 2, 1);
  EXPECT_EQ(SyntaxTreeToXml(*root, false),
            u"<?xml version=\"1.0\"?>\r\n"
            u"<UNIT line=\"0\" col=\"0\"><INTERFACE line=\"1\" col=\"9\"><USES line=\"2\" col=\"1\"/>"
            u"</INTERFACE></UNIT>");
  TSyntaxNode leaf(ntEmptyStatement);
  EXPECT_EQ(SyntaxTreeToXml(leaf), u"<?xml version=\"1.0\"?>\r\n<EMPTYSTATEMENT line=\"0\" col=\"0\"/>\r\n");
}

TEST(SyntaxTreeWriter, SubtreeIsIndentedByItsDepth) {
  TSyntaxNode node(ntType);
  node.AddChild(ntField);
  std::u16string out = u"x";
  WriteNodeXml(node, out, 2);
  EXPECT_EQ(out, u"x    <TYPE line=\"0\" col=\"0\">\r\n      <FIELD line=\"0\" col=\"0\"/>\r\n    </TYPE>\r\n");
}

TEST(XmlEscape, OnlyTheFiveMarkupCharacters) {
  struct Row {
    std::u16string In, Out;
  };
  const Row rows[] = {
      {u"", u""},
      {u"plain", u"plain"},
      {u"'", u"&apos;"},
      {u"It''s", u"It&apos;&apos;s"},
      {u"a<b>c", u"a&lt;b&gt;c"},
      {u"&amp;", u"&amp;amp;"},
      {u"\"q\"", u"&quot;q&quot;"},
      {u"<&>\"'", u"&lt;&amp;&gt;&quot;&apos;"},
      // Control characters and everything above 127 pass unchanged.
      {std::u16string(u"a\tb\r\n\x01\x1F", 7), std::u16string(u"a\tb\r\n\x01\x1F", 7)},
      // But NUL, which would make the whole text unloadable.
      {std::u16string(u"a\0b", 3), u"a\uFFFDb"},
      {u"\u00e9\u20ac\U0001F600", u"\u00e9\u20ac\U0001F600"},
      {std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xD800))},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(XmlEscape(r.In), r.Out);
  }
}

// Control characters stay as they are in the text; our reader accepts them
// and gives the same values back, as it does with the escaped markup. Tab,
// CR and LF in a value come back as blanks: XML's attribute-value
// normalisation, done by any conforming reader.
TEST(SyntaxTreeWriter, OutputLoadsInTheXmlReader) {
  std::unique_ptr<TSyntaxNode> root = SampleTree();
  auto* literal = static_cast<TValuedSyntaxNode*>(root->AddChild(std::make_unique<TValuedSyntaxNode>(ntLiteral)));
  const std::u16string tricky = u"ab#9c\x01\x1B'<&>\"\u00e9";
  literal->SetValue(tricky);
  auto* spaced = static_cast<TValuedSyntaxNode*>(root->AddChild(std::make_unique<TValuedSyntaxNode>(ntLiteral)));
  spaced->SetValue(u"a\tb\r\nc");

  std::string xml = Utf16ToUtf8(SyntaxTreeToXml(*root));
  pugi::xml_document doc;
  pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  ASSERT_TRUE(result) << result.description();
  pugi::xml_node unit = doc.child("UNIT");
  EXPECT_STREQ(unit.attribute("name").value(), "A");
  EXPECT_EQ(unit.attribute("line").as_int(), -1);
  pugi::xml_node statements = unit.child("IMPLEMENTATION").child("METHOD").child("STATEMENTS");
  EXPECT_EQ(statements.attribute("end_col").as_int(), 23);
  EXPECT_EQ(std::string(statements.child("LITERAL").attribute("value").value()), "It's <a> & \"b\"");
  EXPECT_EQ(Utf8ToUtf16(unit.last_child().previous_sibling().attribute("value").value()), tricky);
  EXPECT_STREQ(unit.last_child().attribute("value").value(), "a b c");  // CR LF is one line end first
}

namespace {

// A chain of N nested elements, as a long "a+a+...+a" builds one.
std::unique_ptr<TSyntaxNode> Chain(std::size_t N) {
  auto root = std::make_unique<TSyntaxNode>(ntUnit);
  TSyntaxNode* node = root.get();
  for (std::size_t i = 0; i < N; ++i) {
    node = Add<TSyntaxNode>(*node, ntAdd, 7, static_cast<int>(i % 9 + 1));
    Add<TValuedSyntaxNode>(*node, ntIdentifier, 7, 3)->SetValue(u"a");
  }
  return root;
}

// The text without the blanks at line starts and the line breaks.
std::u16string Unindented(std::u16string_view AXml) {
  std::u16string out;
  bool lineStart = false;
  for (char16_t c : AXml) {
    if (c == u'\r' || c == u'\n') {
      lineStart = true;
      continue;
    }
    if (lineStart && c == u' ') continue;
    lineStart = false;
    out += c;
  }
  return out;
}

}  // namespace

// Every element of a deep tree costs the same text whatever its depth: the
// indentation stops growing, and nothing but white space differs from the
// unformatted text.
TEST(SyntaxTreeWriter, DeepTreesGiveTextLinearInTheirNodes) {
  const std::size_t small = SyntaxTreeToXml(*Chain(1000)).size();
  const std::size_t large = SyntaxTreeToXml(*Chain(2000)).size();
  const std::size_t larger = SyntaxTreeToXml(*Chain(3000)).size();
  EXPECT_EQ(larger - large, large - small);

  std::unique_ptr<TSyntaxNode> root = Chain(100);
  const std::u16string formatted = SyntaxTreeToXml(*root);
  const std::u16string plain = SyntaxTreeToXml(*root, false);
  EXPECT_EQ(Unindented(formatted), Unindented(plain));
  // Shallow elements keep two blanks per level.
  EXPECT_NE(formatted.find(u"\r\n" + std::u16string(20, u' ') + u"<ADD "), std::u16string::npos);
  EXPECT_EQ(formatted.find(u"\r\n" + std::u16string(66, u' ') + u"<"), std::u16string::npos);
}

// The UTF-8 writer gives byte for byte what converting the UTF-16 text gives:
// escapes, NUL, characters of two, three and four bytes, and lone surrogates
// (U+FFFD), formatted or not, in a shallow and a deep tree.
TEST(SyntaxTreeWriter, Utf8TextIsTheUtf16TextConverted) {
  const std::u16string values[] = {
      u"It's <a> & \"b\"",
      std::u16string(u"nul\0here", 8),
      u"\u00e9\u20ac\U0001F600",           // two, three and four bytes
      u"lone\xD800",                       // a high surrogate at the end
      u"\xDC00lone",                       // a low surrogate first
      u"\xD83D<\xDE00",                    // a pair broken by an escape
      u"\xD800\xD800\xDC00",               // a lone high surrogate before a pair
  };
  for (const std::u16string& value : values) {
    std::unique_ptr<TSyntaxNode> root = SampleTree();
    auto* literal = static_cast<TValuedSyntaxNode*>(root->AddChild(std::make_unique<TValuedSyntaxNode>(ntLiteral)));
    literal->SetValue(value);
    literal->SetAttribute(anName, value);
    for (bool formatted : {true, false})
      EXPECT_EQ(SyntaxTreeToXmlUtf8(*root, formatted), Utf16ToUtf8(SyntaxTreeToXml(*root, formatted)))
          << Utf16ToUtf8(value) << (formatted ? " formatted" : " unformatted");
  }
  std::unique_ptr<TSyntaxNode> deep = Chain(200);
  EXPECT_EQ(SyntaxTreeToXmlUtf8(*deep), Utf16ToUtf8(SyntaxTreeToXml(*deep)));
}
