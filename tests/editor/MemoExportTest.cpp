// HTML and RTF export: a hand-written page for a small Pascal text, escaping,
// font elements shared across runs and lines, ranges, and writing failures.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "editor/LanguageStylers.h"
#include "editor/MemoExport.h"
#include "editor/QorFMXMemo.h"
#include "editor/RtfWriter.h"
#include "MemoTestUtil.h"

namespace {

// Font tags of the Pascal class defaults on a black-on-white control.
const QString Keyword = QStringLiteral("<FONT style=\"color:#008000;font-weight:bold;\">");
const QString Symbol = QStringLiteral("<FONT style=\"color:#FF0000;\">");
const QString Plain = QStringLiteral("<FONT style=\"background-color: #FFFFFF;color:#000000;\">");
const QString Comment = QStringLiteral("<FONT style=\"background-color: #FFFFFF;color:#000080;font-style:italic;\">");
const QString String = QStringLiteral("<FONT style=\"color:#0000FF;\">");
const QString Number = QStringLiteral("<FONT style=\"background-color: #FFFFFF;color:#FF00FF;font-weight:bold;\">");
const QString Url =
    QStringLiteral("<FONT style=\"background-color: #FFFFFF;color:#0000FF;text-decoration:underline;\">");
const QString End = QStringLiteral("</FONT>");

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Styler = new TQorFMXMemoPascalStyler(&Owner);
    Memo.SetSyntaxStyles(Styler);
    Memo.SetUrlAware(false);
  }

  QStringList Html(const QStringList& ALines, bool AFixedfonts = true) {
    Memo.SetLines(ALines);
    TMemoExport Export(Memo, Font);
    Export.BuildHtml(AFixedfonts);
    return Export.Html();
  }

  QObject Owner;
  TQorFMXMemoPascalStyler* Styler = nullptr;
  TMemoCore Memo;
  TExportFont Font{QStringLiteral("Courier New"), 10, 0};
};

// A comment of an element style's kind is written in that element's colours;
// the styler's own pair keeps the comment style.
TEST_F(ExportTest, CommentElementColours) {
  Styler->AllStyles()[4]->SetFontColor(0xFFAA5500);
  const QStringList Page = Html({"(* a *)", "{ b }"});
  const QString Element = QStringLiteral("<FONT style=\"color:#AA5500;\">");
  EXPECT_EQ(Page[4], Element + "(* a *)");
  EXPECT_EQ(Page[5], End + Comment + "{ b }");
}

TEST_F(ExportTest, PascalPage) {
  const QStringList Page = Html({"program Demo; // a<b & c", "{ note }", "begin", "  s := 'x>y' + 42;", "end."});
  const QStringList Expected = {
      "<HTML>",
      "<BODY bgColor=#FFFFFF>",
      "<PRE>",
      "<FONT style=\"font-family:Courier New; font-size:10pt\">",
      Keyword + "program" + End + Symbol + " " + End + Plain + "Demo" + End + Symbol + "; " + End + Comment +
          "// a&lt;b &amp; c",
      "{ note }",  // continues the comment's colours: no new font element
      End + Keyword + "begin",
      End + Symbol + "  " + End + Plain + "s" + End + Symbol + " := " + End + String + "'x&gt;y'" + End + Symbol +
          " + " + End + Number + "42" + End + Symbol + ";",
      End + Keyword + "end" + End + Symbol + ".",
      "</FONT>",
      "</FONT>",
      "</PRE>",
      "</BODY>",
      "</HTML>",
  };
  EXPECT_EQ(Page, Expected);
}

TEST_F(ExportTest, EmptyDocumentsAndThePageFont) {
  const QStringList Closing = {"</FONT>", "</PRE>", "</BODY>", "</HTML>"};
  const QStringList Head = {"<HTML>", "<BODY bgColor=#FFFFFF>", "<PRE>",
                            "<FONT style=\"font-family:Courier New; font-size:10pt\">"};
  EXPECT_EQ(Html({}), Head + Closing);
  EXPECT_EQ(Html({"", ""}), Head + QStringList({"", ""}) + Closing);

  // Without fixed fonts only the family; the body takes the control's background.
  TMemoStyleColors Colors = Memo.StyleColors();
  Colors.MemoFill = 0xFF102030;
  Memo.SetStyleColors(Colors);
  Font.Family = QStringLiteral("Mono \"X\" & <Y>");
  const QStringList Page = Html({}, false);
  EXPECT_EQ(Page[1], "<BODY bgColor=#102030>");
  EXPECT_EQ(Page[3], "<FONT style=\"font-family:Mono &quot;X&quot; &amp; &lt;Y&gt;;\">");
}

// Every text character that HTML would read as markup is an entity; nothing else changes.
TEST_F(ExportTest, Escaping) {
  Memo.SetUseStyler(false);
  const struct {
    const char* Line;
    const char* Written;
  } Cases[] = {
      {"if a<b then", "if a&lt;b then"},
      {"x->y >= z", "x-&gt;y &gt;= z"},
      {"a & b && c", "a &amp; b &amp;&amp; c"},
      {"&lt; stays text", "&amp;lt; stays text"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"quoted\" 'text'", "\"quoted\" 'text'"},
      {"\xC3\xA4\xE2\x82\xAC", "\xC3\xA4\xE2\x82\xAC"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    EXPECT_EQ(Html({QString::fromUtf8(C.Line)})[4], Plain + QString::fromUtf8(C.Written));
  }
}

TEST_F(ExportTest, UrlsBecomeLinksWithEscapedTargets) {
  Memo.SetUrlAware(true);
  const QStringList Page = Html({"see http://x.org/?a=1&b=<2> now"});
  const QString Target = "http://x.org/?a=1&amp;b=&lt;2&gt;";
  EXPECT_EQ(Page[4], Plain + "see" + End + Symbol + " " + End + Url + "<a href=\"" + Target + "\">" + Target +
                         "</a>" + End + Symbol + " " + End + Plain + "now");
}

// Runs of the same colours share one font element, also across lines and
// across runs of different kinds that happen to look the same.
TEST_F(ExportTest, RunsOfTheSameColoursShareOneFontElement) {
  TElementStyle* Symbols = Styler->AllStyles()[3];
  Symbols->SetFontColor(0xFF008000);
  Symbols->SetFont({QStringLiteral("Courier New"), 8, fsBold});
  const QStringList Page = Html({"begin;", "end"});
  EXPECT_EQ(Page[4], Keyword + "begin;");
  EXPECT_EQ(Page[5], "end");
  EXPECT_EQ(Page[6], "</FONT>");
}

// What only the screen shows stays out of the page, and no text is lost.
TEST_F(ExportTest, ScreenOnlyStylingIsNotExported) {
  const QStringList Lines = {"begin { x", "end }", "begin"};
  const QStringList Reference = Html(Lines);
  Memo.SetHighlightText(QStringLiteral("begin"));
  Memo.SetShowBands(true);
  Memo.SetActiveLine(0);
  Memo.SetSelectionRange(0, 0, 3, 1);
  EXPECT_EQ(Html(Lines), Reference);
  Memo.SetHighlightText(QStringLiteral("{"));  // an occurrence of "{" still opens the comment
  EXPECT_EQ(Html(Lines), Reference);

  // A styler that leaves keywords to someone else to draw: the page still has them.
  Memo.SetHighlightText(QString());
  Styler->SetCustomDraw(true);
  EXPECT_EQ(Html(Lines), Reference);
  EXPECT_TRUE(Styler->CustomDraw());
}

TEST_F(ExportTest, ColoursWithoutAStylerAndWithOddIndexes) {
  Memo.SetLines({"x"});
  const TExportFont Bold{QStringLiteral("Courier New"), 10, fsBold | fsItalic};
  TMemoExport Export(Memo, Bold);
  TStyle State;
  State.isBracket = true;
  State.index = 99;  // names no element style
  const TExportColors Control{TAlphaColors::Black, TAlphaColors::White, fsBold | fsItalic};
  EXPECT_EQ(Export.RunColors(State), Control);
  Memo.SetUseStyler(false);
  TMemoExport Plain(Memo, Bold);
  State.isComment = 1;
  EXPECT_EQ(Plain.RunColors(State), Control);

  EXPECT_EQ(TMemoExport::ColorText(0x80FA0B0C), "#FA0B0C");
  EXPECT_EQ(TMemoExport::FontTag({0, 0, fsUnderline}), "<FONT style=\"text-decoration:underline;\">");
  EXPECT_EQ(TMemoExport::FontTag({0, 0xFF00FF00, 0}), "<FONT style=\"background-color:#00FF00;\">");
}

TEST_F(ExportTest, LineRangeCarriesTheStateFromAbove) {
  Memo.SetLines({"{ a", "b }", "c", "d"});
  TMemoExport Export(Memo, Font);
  Export.BuildHtml(true, 2, 1, false);
  EXPECT_EQ(Export.Html(), (QStringList{Comment + "b }", End + Plain + "c", "</FONT>"}));
  Export.BuildHtml(true, 3, 99, false);
  EXPECT_EQ(Export.Html(), (QStringList{Plain + "d", "</FONT>"}));
  Export.BuildHtml(true, 10, 20, false);
  EXPECT_TRUE(Export.Html().isEmpty());
  Export.BuildHtml(true, -5, -1, true);
  EXPECT_EQ(Export.Html().size(), 8);
}

// ---- the control's entry points ---------------------------------------------

class ControlExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Styler = new TQorFMXMemoPascalStyler(&Owner);
    Memo.SetSyntaxStyles(Styler);
    Memo.SetLines({"begin // \xC3\xA4", "end."});
  }
  QByteArray Expected() {
    TMemoExport Export(Memo, TExportFont::FromFont(Memo.Font()));
    Export.BuildHtml(true);
    return Export.HtmlBytes();
  }
  QObject Owner;
  TQorFMXMemoPascalStyler* Styler = nullptr;
  TQorFMXMemo Memo;
};

TEST_F(ControlExportTest, SavesUtf8FilesAndStreams) {
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("page.html"));
  QString Error;
  ASSERT_TRUE(Memo.SaveToHTML(Name, true, &Error)) << Error.toStdString();
  QFile File(Name);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  const QByteArray Bytes = File.readAll();
  EXPECT_EQ(Bytes, Expected());
  EXPECT_TRUE(Bytes.startsWith("\xEF\xBB\xBF<HTML>\n<BODY bgColor=#FFFFFF>\n"));
  EXPECT_TRUE(Bytes.contains("// \xC3\xA4\n"));
  EXPECT_TRUE(Bytes.endsWith("</FONT>\n</PRE>\n</BODY>\n</HTML>\n"));
  const QString FontLine = QStringLiteral("<FONT style=\"font-family:%1; font-size:%2pt\">")
                               .arg(Memo.Font().family())
                               .arg(qRound(Memo.Font().pointSizeF()));
  EXPECT_TRUE(Bytes.contains(FontLine.toUtf8()));

  QBuffer Stream;
  Stream.open(QIODevice::WriteOnly);
  Stream.write("xy");
  ASSERT_TRUE(Memo.SaveToHTMLStream(Stream, true));
  EXPECT_EQ(Stream.data(), "xy" + Expected());
}

TEST_F(ControlExportTest, WritingFailuresAnswerFalse) {
  QTemporaryDir Dir;
  QString Error;
  EXPECT_FALSE(Memo.SaveToHTML(Dir.filePath(QStringLiteral("missing/page.html")), true, &Error));
  EXPECT_TRUE(Error.contains(QStringLiteral("missing/page.html"))) << Error.toStdString();
  EXPECT_FALSE(Memo.SaveToHTML(Dir.path(), true));  // a folder
  EXPECT_FALSE(Memo.SaveToRTF(Dir.filePath(QStringLiteral("missing/doc.rtf")), true));

  QBuffer Closed;
  EXPECT_FALSE(Memo.SaveToHTMLStream(Closed, true, &Error));
  QBuffer ReadOnly;
  ReadOnly.open(QIODevice::ReadOnly);
  EXPECT_FALSE(Memo.SaveToRTFStream(ReadOnly, true));

  // An existing file is left as it was.
  const QString Name = Dir.filePath(QStringLiteral("keep.html"));
  QFile Keep(Name);
  ASSERT_TRUE(Keep.open(QIODevice::WriteOnly));
  Keep.write("old");
  Keep.close();
  ASSERT_TRUE(Keep.setPermissions(QFileDevice::ReadOwner));
  QFile::setPermissions(Dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const bool Written = Memo.SaveToHTML(Name, true);
  QFile::setPermissions(Dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (!Written) {  // (root may write anyway)
    ASSERT_TRUE(Keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(Keep.readAll(), "old");
  }
}

// An export over an existing file writes that file: a second hard link sees the
// new page and the mode stays (a file made anew beside it would cut the link).
TEST_F(ControlExportTest, ExportOverAFileKeepsItsLinksAndMode) {
  struct TCase {
    const char* Name;
    bool (TQorFMXMemo::*Save)(const QString&, bool, QString*);
    const char* Start;
  };
  const TCase Cases[] = {{"page.html", &TQorFMXMemo::SaveToHTML, "\xEF\xBB\xBF<HTML>"},
                         {"doc.rtf", &TQorFMXMemo::SaveToRTF, "{\\rtf1"}};
  QTemporaryDir Dir;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QByteArray Name = QFile::encodeName(Dir.filePath(QString::fromLatin1(C.Name)));
    const QByteArray Link = Name + ".link";
    QFile Old(QString::fromLocal8Bit(Name));
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("old");
    Old.close();
    ASSERT_EQ(::chmod(Name.constData(), 0664), 0);
    ASSERT_EQ(::link(Name.constData(), Link.constData()), 0);
    struct stat Before{};
    ASSERT_EQ(::stat(Name.constData(), &Before), 0);

    QString Error;
    ASSERT_TRUE((Memo.*C.Save)(QString::fromLocal8Bit(Name), true, &Error)) << Error.toStdString();

    struct stat After{}, LinkAfter{};
    ASSERT_EQ(::stat(Name.constData(), &After), 0);
    ASSERT_EQ(::stat(Link.constData(), &LinkAfter), 0);
    EXPECT_EQ(After.st_ino, Before.st_ino);
    EXPECT_EQ(LinkAfter.st_ino, After.st_ino);
    EXPECT_EQ(After.st_nlink, 2u);
    EXPECT_EQ(After.st_mode & 07777, 0664u);
    QFile Other(QString::fromLocal8Bit(Link));
    ASSERT_TRUE(Other.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Other.readAll().startsWith(C.Start));
  }
}

// The page and the RTF hold each line as a save writes it: the blanks a click
// past the end padded the line with are not exported. A text not changed since
// it was read, which a save writes back byte for byte, keeps its blanks.
TEST_F(ControlExportTest, LinesAreExportedAsASaveWritesThem) {
  Memo.SetCursor(67, 1);  // past the end of "end."
  ASSERT_EQ(Memo.Lines()[1].size(), 67) << "the caret padded the line";
  TMemoExport Export(Memo, TExportFont::FromFont(Memo.Font()));
  Export.BuildHtml(true);
  EXPECT_TRUE(Export.Html()[5].endsWith(QStringLiteral(">."))) << Export.Html()[5].toStdString();
  const QByteArray Rtf = Export.BuildRtf();
  EXPECT_TRUE(Rtf.contains("end\\cf3 \\b0 .\\par")) << Rtf.toStdString();

  QBuffer Read;
  Read.setData("begin  \nend.   \n");
  Read.open(QIODevice::ReadOnly);
  Memo.Lines().LoadFromStream(Read);
  Export.BuildHtml(true);
  EXPECT_TRUE(Export.Html()[5].endsWith(QStringLiteral(".   "))) << Export.Html()[5].toStdString();
  Memo.SetCursor(10, 0);  // an edit: a save now trims every line
  Export.BuildHtml(true);
  EXPECT_TRUE(Export.Html()[4].endsWith(QStringLiteral(">begin"))) << Export.Html()[4].toStdString();
  EXPECT_TRUE(Export.Html()[5].endsWith(QStringLiteral(">."))) << Export.Html()[5].toStdString();
}

// ---- RTF --------------------------------------------------------------------

TEST_F(ControlExportTest, RtfDocument) {
  Memo.SetFont(QFont(QStringLiteral("Courier New"), 10));
  Memo.SetLines({"end {\\}", "\xC3\xA4"});
  QBuffer Stream;
  Stream.open(QIODevice::ReadWrite);
  Stream.write("old text that is longer than nothing");
  ASSERT_TRUE(Memo.SaveToRTFStream(Stream, true));
  EXPECT_EQ(Stream.pos(), 0);
  const QByteArray Expected =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fmodern " + Memo.Font().family().toUtf8() +
      ";}}\n"
      "{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green128\\blue0;\\red255\\green0\\blue0;"
      "\\red255\\green255\\blue255;\\red0\\green0\\blue128;}\n"
      "\\f0\\fs20\\cf1 \\cf2 \\b end\\cf3 \\b0  \\highlight4 \\cf5 \\i \\{\\\\\\}\\par\n"
      "\\cf1 \\i0 \\u228?\\par\n"
      "}\n";
  EXPECT_EQ(Stream.data().left(Expected.size()), Expected);
}

TEST(RtfWriter, HighlightAndColoursFollowEveryRun) {
  TRtfWriter W;
  W.SetFont(QStringLiteral("F"), 9, TAlphaColors::Black);
  W.SetHighlightColor(TAlphaColors::Yellow);
  W.AddText(u"a");
  W.SetHighlightColor(0);  // the next run has no background of its own
  W.SetForeColor(0);       // and the font colour
  W.AddText(u"b\x01\xD83D\xDE00");
  EXPECT_TRUE(W.Document().endsWith("\\cf1 \\highlight2 a\\highlight0 b\\'01\\u-10179?\\u-8704?}\n"));
}

}  // namespace
