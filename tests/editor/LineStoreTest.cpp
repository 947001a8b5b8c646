// The line store: tab expansion, splitting, objects, properties, lengths, files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "editor/GapVector.h"
#include "editor/MemoCore.h"
#include "editor/MemoUtils.h"
#include "platform/TextFile.h"
#include "editor/MemoTestUtil.h"
#include "common/HostilePaths.h"
#include "common/LineStartMarks.h"

using namespace memotest;

namespace {

struct AddCase {
  const char* Name;
  QString Input;
  QStringList Expected;
};

TEST(LineStore, AddExpandsTabsAndSplitsAtCr) {
  const AddCase Cases[] = {
      {"tab", QStringLiteral("a\tb"), {QStringLiteral("a   b")}},
      {"crlf", QStringLiteral("x\r\ny"), {"x", "y"}},
      {"lf only is dropped", QStringLiteral("x\ny"), {"xy"}},
      {"lone cr splits", QStringLiteral("x\ry"), {"x", "y"}},
      {"empty", QString(), {""}},
  };
  for (const AddCase& C : Cases) {
    TMemoCore Memo;
    Memo.Lines().Add(C.Input);
    EXPECT_EQ(LinesOf(Memo), C.Expected) << C.Name;
  }
}

// A tab becomes the blanks up to the next tab stop, so that tab-aligned
// columns stay aligned; pasted text counts from the caret's column.
TEST(LineStore, TabsExpandToTheNextTabStop) {
  const struct {
    int TabSize;
    const char* Text;
    QStringList Want;
  } Cases[] = {
      {4, "a\tX\r\nabc\tX\r\nabcde\tX", {"a   X", "abc X", "abcde   X"}},
      {8, "\tX\r\nabcdefgh\tX\r\n\t\tX", {"        X", "abcdefgh        X", QString(16, u' ') + "X"}},
      {4, "\xC3\xA9\tX", {QString::fromUtf8("\xC3\xA9   X")}},
  };
  for (const auto& C : Cases) {
    TMemoCore Memo;
    Memo.SetTabSize(C.TabSize);
    QBuffer Buffer;
    Buffer.setData(C.Text);
    ASSERT_TRUE(Buffer.open(QIODevice::ReadOnly));
    Memo.Lines().LoadFromStream(Buffer);
    EXPECT_EQ(LinesOf(Memo), C.Want) << C.Text;
  }
  TMemoCore Memo;
  Load(Memo, {"ab"});
  Memo.SetCursor(2, 0);
  Memo.SetSelection(QStringLiteral("\tX\r\n\tY"));
  EXPECT_EQ(LinesOf(Memo), (QStringList{"ab  X", "    Y"}));
  Memo.Undo();
  Memo.Redo();
  EXPECT_EQ(LinesOf(Memo), (QStringList{"ab  X", "    Y"}));
}

TEST(LineStore, WithoutControlIsPlainList) {
  TFMXMemoStrings Lines;
  Lines.Add(QStringLiteral("a\tb\r\nc"));
  EXPECT_EQ(Lines.Count(), 1);
  EXPECT_EQ(Lines[0], QStringLiteral("a\tb\r\nc"));
}

TEST(LineStore, InsertSplitsOnlyAtCrLfPairs) {
  TMemoCore Memo;
  Memo.Lines().SetText(QStringLiteral("first\r\nlast"));
  Memo.Lines().Insert(1, QStringLiteral("a\rb\r\nc\nd\te"));
  EXPECT_EQ(LinesOf(Memo), (QStringList{"first", "a\rb", "c\nd e", "last"}));
}

TEST(LineStore, TextSplitsAtEveryBreakKind) {
  TMemoCore Memo;
  Memo.Lines().SetText(QStringLiteral("a\r\nb\rc\nd\te\r\n"));
  EXPECT_EQ(LinesOf(Memo), (QStringList{"a", "b", "c", "d   e"}));
  EXPECT_EQ(Memo.Lines().Text(), QStringLiteral("a\r\nb\r\nc\r\nd   e\r\n"));
}

TEST(LineStore, RealCount) {
  struct Case {
    QString Text;
    int Count, RealCount;
  } const Cases[] = {{"", 0, 0}, {"\r\n", 1, 0}, {" \r\n", 1, 1}, {"a\r\n\r\n", 2, 2}};
  for (const Case& C : Cases) {
    TMemoCore Memo;
    Memo.Lines().SetText(C.Text);
    EXPECT_EQ(Memo.Lines().Count(), C.Count) << C.Text.toStdString();
    EXPECT_EQ(Memo.Lines().RealCount(), C.RealCount) << C.Text.toStdString();
  }
}

TEST(LineStore, ObjectsSurviveLineProperties) {
  TMemoCore Memo;
  Memo.Lines().SetText(QStringLiteral("a\r\nb\r\nc"));
  int Tag = 7;
  Memo.Lines().PutObject(1, &Tag);
  Memo.SetBookmark(1, true);
  Memo.SetCachedStyle(1, TStyle{});
  EXPECT_EQ(Memo.Lines().Objects(1), &Tag);
  EXPECT_EQ(Memo.Lines().Objects(0), nullptr);
  EXPECT_EQ(Memo.Lines().Objects(-1), nullptr);
  EXPECT_EQ(Memo.Lines().Objects(3), nullptr);
  Memo.Lines().PutObject(5, &Tag);  // out of range: nothing
}

TEST(LineStore, LinePropertiesAreMadeOnlyOnDemand) {
  TMemoCore Memo;
  QStringList Many;
  for (int I = 0; I < 1000; ++I) Many << QStringLiteral("line %1").arg(I);
  Memo.SetLines(Many);
  Memo.Lines().Add(QStringLiteral("added"));
  EXPECT_EQ(Memo.Lines().LinePropCount(), 0);
  Memo.SetBreakPoint(10, true);
  EXPECT_EQ(Memo.Lines().LinePropCount(), 1);
}

TEST(LineStore, GetAndPutOutOfRangeThrowListError) {
  TMemoCore Memo;
  Memo.Lines().SetText(QStringLiteral("a"));
  EXPECT_THROW(Memo.Lines().Strings(1), EListError);
  EXPECT_THROW(Memo.Lines().Strings(-1), EListError);
  EXPECT_THROW(Memo.Lines().Put(1, QStringLiteral("x")), EListError);
}

TEST(LineStore, CachedStyles) {
  TMemoCore Memo;
  Memo.Lines().SetText(QStringLiteral("a\r\nb\r\nc\r\nd"));
  TStyle State;
  State.isComment = 2;
  Memo.SetCachedStyle(4, State);  // beyond Count: ignored
  for (int I = 0; I < 4; ++I) Memo.SetCachedStyle(I, State);
  TStyle Out;
  ASSERT_TRUE(Memo.GetCachedStyle(2, Out));
  EXPECT_EQ(Out.isComment, 2);
  Memo.ClearCachedStylesRange(3, 1);  // To < From: nothing
  EXPECT_TRUE(Memo.GetCachedStyle(1, Out));
  Memo.ClearCachedStylesRange(1, 2);
  EXPECT_TRUE(Memo.GetCachedStyle(0, Out));
  EXPECT_FALSE(Memo.GetCachedStyle(1, Out));
  EXPECT_FALSE(Memo.GetCachedStyle(2, Out));
  EXPECT_TRUE(Memo.GetCachedStyle(3, Out));
  Memo.ClearCachedStyles();
  EXPECT_FALSE(Memo.GetCachedStyle(0, Out));
  EXPECT_FALSE(Memo.GetCachedStyle(-1, Out));
}

// The lines' slots shrink with the text: deleting most of a long text gives
// the slots back, wherever the deletions fall, and no line is lost or moved.
TEST(LineStore, SlotsFollowTheLineCountDown) {
  TGapVector<QString> Slots;
  std::vector<QString> Want;
  for (int I = 0; I < 100000; ++I) Want.push_back(QString::number(I));
  std::vector<QString> Copy = Want;
  Slots.InsertMove(0, Copy.begin(), Copy.end());
  const struct {
    size_t At, Count;
  } Erases[] = {{0, 30000}, {60000, 9000}, {1000, 50000}, {0, 5000}, {5000, 1000}, {0, 4000}};
  for (const auto& E : Erases) {
    Slots.Erase(E.At, E.Count);
    Want.erase(Want.begin() + E.At, Want.begin() + E.At + E.Count);
    ASSERT_EQ(Slots.size(), Want.size());
    EXPECT_LE(Slots.capacity(), 4 * Slots.size() + 4096 + 64) << E.At;
  }
  for (size_t I = 0; I < Want.size(); ++I) ASSERT_EQ(Slots[I], Want[I]) << I;
  QString One = QStringLiteral("x");
  Slots.InsertMove(2, &One, &One + 1);  // and it grows again
  EXPECT_EQ(Slots[2], QStringLiteral("x"));
  EXPECT_EQ(Slots[3], Want[2]);
}

// A reader's buffer is reused line after line, but not kept at the size of
// one very long line.
TEST(LineStore, ReadBufferFollowsTheLines) {
  TFMXMemoStrings Lines;
  Lines.Add(QString(200000, u'x'));
  Lines.Add(QStringLiteral("short"));
  Lines.Add(QString(100, u'y'));
  QString Buffer;
  Lines.ReadLine(0, Buffer);
  EXPECT_EQ(Buffer.size(), 200000);
  Lines.ReadLine(1, Buffer);
  EXPECT_EQ(Buffer, QStringLiteral("short"));
  EXPECT_LE(Buffer.capacity(), TCompactLine::LargeBuffer);
  const qsizetype Kept = Buffer.capacity();
  const QChar* Data = Buffer.constData();
  Lines.ReadLine(2, Buffer);  // fits: the buffer is reused
  EXPECT_EQ(Buffer, QString(100, u'y'));
  if (Kept >= 100) { EXPECT_EQ(Buffer.constData(), Data); }
}

TEST(LineStore, WidestLineFollowsEveryEdit) {
  TMemoCore Memo;
  Memo.Lines().SetText(QStringLiteral("ab\r\nabcdef\r\nabc"));
  EXPECT_EQ(Memo.MaxLength(), 6);
  Memo.SetCursor(0, 1);
  Memo.DeleteLine();
  EXPECT_EQ(Memo.MaxLength(), 3);
  Memo.SetCursor(3, 1);
  TypeText(Memo, QStringLiteral("xyzw"));
  EXPECT_EQ(Memo.MaxLength(), 7);
  Memo.Undo();
  EXPECT_EQ(Memo.MaxLength(), 3);
  Memo.Lines().Put(0, QStringLiteral("\t\t"));
  EXPECT_EQ(Memo.MaxLength(), 8);
  Memo.Lines().Clear();
  EXPECT_EQ(Memo.MaxLength(), 0);
}

TEST(LineStore, DeleteOutsideChangesNothingAndInsideIsUndoable) {
  TMemoCore Memo;
  Load(Memo, {"a", "b", "c"});
  Memo.Lines().Delete(-1);
  Memo.Lines().Delete(3);
  EXPECT_EQ(Dump(Memo), "a|b|c");
  EXPECT_FALSE(Memo.CanUndo());
  Memo.SetCursor(0, 2);
  Memo.Lines().Delete(0);
  EXPECT_EQ(Dump(Memo), "b|c");
  EXPECT_EQ(Memo.CurY(), 1);  // the caret stays on its line
  Memo.Undo();
  EXPECT_EQ(Dump(Memo), "a|b|c");
}

TEST(LineStore, TextWriteAndAssignBatchChangeNotifications) {
  TMemoCore Memo;
  int Changes = 0;
  Memo.Lines().OnChange = [&] { ++Changes; };
  Memo.Lines().SetText(QStringLiteral("a\r\nb\r\nc\r\nd"));
  EXPECT_EQ(Changes, 1);
  Changes = 0;
  Memo.Lines().Assign(QStringList{"x", "y", "z"});
  EXPECT_EQ(Changes, 1);
  Changes = 0;
  Memo.Lines().AddStrings(QStringList{"1", "2", "3"});
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Dump(Memo), "x|y|z|1|2|3");
}

TEST(LineStore, AssignKeepsTrimRuleAndRepaintsOnce) {
  TMemoCore Memo;
  Memo.SetTrimTrailingSpaces(true);
  int Selections = 0;
  Memo.OnSelectionChange = [&](TMemoCore*) { ++Selections; };
  const int Before = Memo.RepaintCount;
  Memo.Lines().Assign(QStringList{"a  ", "\tb \t"});
  EXPECT_EQ(Dump(Memo), "a|    b");  // tabs expanded, then blanks trimmed
  EXPECT_EQ(Selections, 1);
  EXPECT_EQ(Memo.RepaintCount - Before, 1);
  const int BeforeText = Memo.RepaintCount;
  Memo.Lines().SetText(QStringLiteral("1\r\n2\r\n3"));
  EXPECT_EQ(Memo.RepaintCount - BeforeText, 1);
}

// ---- exact text -------------------------------------------------------------------------

// Lines the store keeps 8 bits per character next to lines it keeps as UTF-16:
// each must come back code unit for code unit, whichever form it took.
QStringList HardLines() {
  return {
      QString(),
      QStringLiteral("plain ascii"),
      QString::fromUtf16(u"caf\u00E9 \u00FF\u0080"),       // top of Latin-1
      QString::fromUtf16(u"\u0100 just above"),             // first character beyond it
      QString::fromUtf16(u"\u4E2D\u6587"),
      QString::fromUtf16(u"smile \U0001F600 end"),          // surrogate pair
      QString(QChar(0xD800)) + QStringLiteral("lone"),      // unpaired high surrogate
      QStringLiteral("x") + QChar(0xDC00),                  // unpaired low surrogate
      QString::fromUtf16(u"nul\u0000inside", 10),
      QString::fromUtf16(u"mixed \u00E9 and \u20AC"),
      QString(5000, QChar(u'\u00E9')) + QChar(u'\u0101'),  // long, wide only at the end
  };
}

TEST(LineStore, EveryCharacterSurvivesStoreEditUndoAndRedo) {
  const QStringList Lines = HardLines();
  TMemoCore Memo;
  Load(Memo, Lines);
  ASSERT_EQ(LinesOf(Memo), Lines);
  QString Buffer(7000, QChar(u'\u4E2D'));  // ReadLine reuses it across widths and lengths
  for (int I = 0; I < Lines.size(); ++I) {
    Memo.Lines().ReadLine(I, Buffer);
    EXPECT_EQ(Buffer, Lines[I]) << I;
    EXPECT_EQ(Memo.Lines().LineLength(I), Lines[I].size()) << I;
  }
  // Lines compared in place agree with their texts, across stores.
  TMemoCore Other;
  Load(Other, Lines);
  for (int I = 0; I < Lines.size(); ++I)
    for (int J = 0; J < Lines.size(); ++J)
      EXPECT_EQ(Memo.Lines().SameLine(I, Other.Lines(), J), Lines[I] == Lines[J]) << I << "," << J;
  // A wide character typed into a narrow line, and a narrow one into a wide line.
  for (int I = 0; I < Lines.size(); ++I) {
    const QChar Ch = I % 2 ? QChar(u'\u0416') : QChar(u'\u00E9');
    Memo.SetCursor(static_cast<int>(Lines[I].size() / 2), I);
    Memo.InsertChar(Ch);
    QString Want = Lines[I];
    Want.insert(Lines[I].size() / 2, Ch);
    EXPECT_EQ(Memo.Lines()[I], Want) << I;
  }
  const QStringList Edited = LinesOf(Memo);
  while (Memo.CanUndo()) Memo.Undo();
  EXPECT_EQ(LinesOf(Memo), Lines);
  while (Memo.CanRedo()) Memo.Redo();
  EXPECT_EQ(LinesOf(Memo), Edited);
  Memo.Lines().SetText(Lines.join(u"\r\n"));
  EXPECT_EQ(LinesOf(Memo), Lines);
}

// ---- files ------------------------------------------------------------------------------

class LineStoreFiles : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  QString Path(const char* AName) const { return Dir.filePath(QString::fromLatin1(AName)); }
  static void Write(const QString& AFile, const QByteArray& ABytes) {
    QFile F(AFile);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(ABytes);
  }
  static QByteArray Read(const QString& AFile) {
    QFile F(AFile);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly));
    return F.readAll();
  }
};

// Every encoding the store saves in: the hard lines go out and come back exactly.
TEST_F(LineStoreFiles, EveryCharacterSurvivesSaveAndLoad) {
  const iw::TTextEncoding Encodings[] = {iw::TTextEncoding::Utf8, iw::TTextEncoding::Utf16LE,
                                         iw::TTextEncoding::Utf16BE};
  const QStringList Lines = HardLines();
  for (iw::TTextEncoding Encoding : Encodings) {
    SCOPED_TRACE(static_cast<int>(Encoding));
    const bool Utf8 = Encoding == iw::TTextEncoding::Utf8;
    // An unpaired surrogate has no UTF-8 form; it survives the UTF-16 round trips.
    QStringList Want;
    for (const QString& L : Lines)
      if (!Utf8 || QString::fromUtf8(L.toUtf8()) == L) Want << L;
    TMemoCore Memo;
    Load(Memo, Want);
    Memo.Lines().SetEncoding({Encoding, !Utf8, iw::TLineBreak::CRLF});
    QBuffer Buffer;
    Buffer.open(QIODevice::ReadWrite);
    Memo.Lines().SaveToStream(Buffer);
    Buffer.seek(0);
    TMemoCore Other;
    Other.Lines().LoadFromStream(Buffer);
    EXPECT_EQ(LinesOf(Other), Want);
  }
}

// ASCII lines of a loaded file share the file's bytes: they stay right after
// the source buffer changes and after lines around them are replaced or
// removed (the sanitizer build catches a read of released bytes).
TEST_F(LineStoreFiles, LoadedLinesOutliveTheirSourceAndEdits) {
  QBuffer Buffer;
  Buffer.setData("one\ntwo\nthr\xC3\xA9\nfour\n");
  ASSERT_TRUE(Buffer.open(QIODevice::ReadOnly));
  TFMXMemoStrings Lines;
  Lines.LoadFromStream(Buffer);
  Buffer.close();
  Buffer.buffer().fill('X');
  const QStringList Want{"one", "two", QString::fromUtf16(u"thr\u00E9"), "four"};
  EXPECT_EQ(Lines.ToStringList(), Want);
  Lines.Put(2, QStringLiteral("three"));  // a line with bytes of its own
  EXPECT_EQ(Lines.ToStringList(), (QStringList{"one", "two", "three", "four"}));
  Lines.Put(0, QStringLiteral("ONE"));
  Lines.DeleteRange(1, 1);
  EXPECT_EQ(Lines.ToStringList(), (QStringList{"ONE", "three", "four"}));
  Lines.Put(2, QStringLiteral("FOUR"));  // the last borrowing line goes
  Lines.Insert(0, QStringLiteral("zero"));
  EXPECT_EQ(Lines.ToStringList(), (QStringList{"zero", "ONE", "three", "FOUR"}));

  TMemoCore Memo;
  Write(Path("a.txt"), "alpha\tx\nbeta\n");
  Memo.Lines().LoadFromFile(Path("a.txt"));
  Write(Path("b.txt"), "gamma\n");
  Memo.Lines().LoadFromFile(Path("b.txt"));  // a second load drops the first file's bytes
  EXPECT_EQ(Dump(Memo), "gamma");
  Memo.Lines().LoadFromFile(Path("a.txt"));
  EXPECT_EQ(Dump(Memo), "alpha   x|beta");
  Memo.Lines().SaveToFile(Path("c.txt"));  // unedited: the bytes read
  EXPECT_EQ(Read(Path("c.txt")), QByteArray("alpha\tx\nbeta\n"));
  Memo.Lines().Put(1, QStringLiteral("beta"));
  Memo.Lines().SaveToFile(Path("c.txt"));  // edited: the lines as they stand
  EXPECT_EQ(Read(Path("c.txt")), QByteArray("alpha   x\nbeta\n"));
}


// Lines that borrow the loaded file's bytes keep the whole file alive: the
// store keeps the block only while it costs at most twice what copies of the
// borrowing lines would, whatever the edits, and every line keeps its text.
TEST_F(LineStoreFiles, FileBytesKeptOnlyWhileWorthKeeping) {
  const auto Within = [](const TFMXMemoStrings& L) { return L.BlockBytes() <= 2 * L.BorrowedCost(); };
  const QString Cyrillic = QString::fromUtf16(u"\u0416\u0443\u043A \u0436\u0443\u043A\u0443\u0436\u0435\u043B\u0438\u0446\u0430");
  QStringList Want{"program Mixed;"};
  QByteArray Bytes = "program Mixed;\n";
  for (int I = 0; I < 200; ++I) {
    Want << Cyrillic;
    Bytes += Cyrillic.toUtf8() + '\n';
  }
  Write(Path("mixed.txt"), Bytes);
  TMemoCore Mixed;
  Mixed.Lines().LoadFromFile(Path("mixed.txt"));
  EXPECT_EQ(Mixed.Lines().BlockBytes(), 0);  // the one ASCII line took a copy
  EXPECT_EQ(LinesOf(Mixed), Want);

  // An ASCII file: its lines borrow until most of them are gone, whichever
  // way they go. Nine lines in ten end in a blank that a save trims.
  QStringList Ascii;
  Bytes.clear();
  for (int I = 0; I < 1000; ++I) {
    Ascii << QStringLiteral("  WriteLn('line %1');%2").arg(I).arg(I % 10 ? " " : "");
    Bytes += Ascii.back().toLatin1() + "\r\n";
  }
  Write(Path("ascii.txt"), Bytes);
  const QString Saved = Path("saved.txt");
  struct Case {
    const char* Name;
    // One edit on the store and on the expected lines; false when done.
    std::function<bool(TMemoCore&, QStringList&)> Step;
  } const Cases[] = {
      {"lines replaced", [](TMemoCore& M, QStringList& W) {
         const int I = static_cast<int>(W.indexOf(QRegularExpression(".*WriteLn.*")));
         if (I < 0) return false;
         M.Lines().Put(I, QStringLiteral("edited"));
         W[I] = QStringLiteral("edited");
         return true; }},
      {"ranges removed", [](TMemoCore& M, QStringList& W) {
         if (W.size() < 50) return false;
         M.Lines().DeleteRange(10, 40);
         W.remove(10, 40);
         return true; }},
      {"lines deleted by the command", [](TMemoCore& M, QStringList& W) {
         if (W.size() < 2) return false;
         M.SetCursor(0, 0);
         M.DeleteLine();
         W.removeFirst();
         return true; }},
      {"lines trimmed by a save", [&Saved](TMemoCore& M, QStringList& W) {
         if (!W.filter(QRegularExpression(" $")).isEmpty()) {
           M.Lines().Put(0, M.Lines().Strings(0));  // an edit: an unedited save trims nothing
           M.Lines().SaveToFile(Saved);
           for (QString& L : W) L = memo::TrimRightControl(L);
           return true;
         }
         return false; }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMemoCore Memo;
    Memo.Lines().LoadFromFile(Path("ascii.txt"));
    EXPECT_EQ(Memo.Lines().BlockBytes(), Bytes.size());
    EXPECT_TRUE(Within(Memo.Lines()));
    QStringList Expect = Ascii;
    while (C.Step(Memo, Expect)) ASSERT_TRUE(Within(Memo.Lines())) << Memo.Lines().Count();
    EXPECT_EQ(Memo.Lines().BlockBytes(), 0);
    EXPECT_EQ(LinesOf(Memo), Expect);
  }
}

TEST_F(LineStoreFiles, SaveKeepsEncodingAndLineBreakAndTrimsBuffer) {
  struct Case {
    const char* Name;
    QByteArray Bytes;
    QByteArray Saved;
  } const Cases[] = {
      {"utf8 crlf", "abc \t \r\nx\ty\r\n", "abc\r\nx   y\r\n"},
      {"utf8 lf", "a\nb", "a\nb"},
      {"bom", "\xEF\xBB\xBFh\xC3\xA9\n", "\xEF\xBB\xBFh\xC3\xA9\n"},
      {"cp1252", "caf\xE9 \r", "caf\xE9\r"},
  };
  for (const Case& C : Cases) {
    TMemoCore Memo;
    Write(Path("f.txt"), C.Bytes);
    Memo.Lines().LoadFromFile(Path("f.txt"));
    Memo.Lines().Put(0, Memo.Lines().Strings(0));  // an edit that leaves the text as it is
    Memo.Lines().SaveToFile(Path("g.txt"));
    EXPECT_EQ(Read(Path("g.txt")), C.Saved) << C.Name;
  }
}

// Either form of save; the trim is one text change however many lines it touches.
TEST_F(LineStoreFiles, SaveTrimsTheEditorBufferToo) {
  for (const bool WithFormat : {false, true}) {
    SCOPED_TRACE(WithFormat);
    TMemoCore Memo;
    Memo.Lines().SetText(QStringLiteral("abc \t \r\nd \r\ne  "));
    Memo.SetCursor(6, 0);
    int TextChanges = 0;
    Memo.OnTextChange = [&](TMemoCore*) { ++TextChanges; };
    if (WithFormat) Memo.Lines().SaveToFile(Path("t.txt"), Memo.Lines().Encoding());
    else Memo.Lines().SaveToFile(Path("t.txt"));
    EXPECT_EQ(Dump(Memo), "abc|d|e");
    EXPECT_EQ(Read(Path("t.txt")), QByteArray("abc\nd\ne\n"));
    EXPECT_EQ(Memo.CurX(), 3);  // on trimmed blanks: back to the line's new end
    EXPECT_FALSE(Memo.CanUndo());
    EXPECT_EQ(TextChanges, 1);
  }
}

TEST_F(LineStoreFiles, LoadResetsCaretAndUndoAndExpandsTabs) {
  TMemoCore Memo;
  Load(Memo, {"old"});
  TypeText(Memo, QStringLiteral("x"));
  Write(Path("a.txt"), "\tone\r\ntwo");
  Memo.Lines().LoadFromFile(Path("a.txt"));
  EXPECT_EQ(Dump(Memo), "    one|two");
  EXPECT_FALSE(Memo.CanUndo());
  EXPECT_EQ(Memo.CurX(), 0);
  EXPECT_EQ(Memo.CurY(), 0);
  EXPECT_EQ(Memo.Lines().Encoding().LineBreak, iw::TLineBreak::CRLF);
  EXPECT_EQ(Memo.UpdateCount(), 0);
}

// A load of what is not a regular file fails at once with the name and the
// reason (a FIFO is never waited on, /dev/zero never read) and changes nothing.
TEST_F(LineStoreFiles, FailedLoadLeavesEverythingAsItWas) {
  iw::test::TTempFolder Temp;
  for (const iw::test::THostilePath& Hostile : iw::test::MakeHostilePaths(Temp, ".pas")) {
    TMemoCore Memo;
    Load(Memo, {"keep", "me"});
    TypeText(Memo, QStringLiteral("x"));
    try {
      Memo.Lines().LoadFromFile(QString::fromStdString(Hostile.Path));
      ADD_FAILURE() << "loaded " << Hostile.Kind;
    } catch (const iw::EFileError& E) {
      EXPECT_EQ(std::string(E.what()), "Cannot open file \"" + Hostile.Path + "\": " + Hostile.Reason);
    }
    EXPECT_EQ(Dump(Memo), "xkeep|me") << Hostile.Kind;
    EXPECT_TRUE(Memo.CanUndo());
    EXPECT_EQ(Memo.UpdateCount(), 0);
    Memo.Undo();
    EXPECT_EQ(Dump(Memo), "keep|me");
  }
}

TEST_F(LineStoreFiles, FailedSaveReportsAndKeepsOldFile) {
  TMemoCore Memo;
  Memo.Lines().SetText(QStringLiteral("a"));
  EXPECT_THROW(Memo.Lines().SaveToFile(Path("no/such/dir/f.txt")), iw::EFileError);
  Write(Path("w.txt"), "old");
  Memo.Lines().SetEncoding({iw::TTextEncoding::Windows1252, false, iw::TLineBreak::LF});
  Memo.Lines().Put(0, QStringLiteral("\u4E2D"));
  EXPECT_THROW(Memo.Lines().SaveToFile(Path("w.txt")), iw::EEncodingError);
  EXPECT_EQ(Read(Path("w.txt")), QByteArray("old"));
}

// A file loaded and saved without an edit keeps every byte: encoding and mark,
// line-break kind, and whether the last line ends with a break.
TEST_F(LineStoreFiles, UneditedSaveGivesBackTheSameBytes) {
  const struct {
    const char* Name;
    iw::TTextEncoding Encoding;
    bool Bom;
  } Encodings[] = {{"utf-8", iw::TTextEncoding::Utf8, false},
                   {"utf-8 bom", iw::TTextEncoding::Utf8, true},
                   {"utf-16 le", iw::TTextEncoding::Utf16LE, true},
                   {"utf-16 be", iw::TTextEncoding::Utf16BE, true},
                   {"utf-32 le", iw::TTextEncoding::Utf32LE, true},
                   {"utf-32 be", iw::TTextEncoding::Utf32BE, true},
                   {"windows-1252", iw::TTextEncoding::Windows1252, false}};
  const iw::TLineBreak Breaks[] = {iw::TLineBreak::CRLF, iw::TLineBreak::LF, iw::TLineBreak::CR};
  const std::u16string Lines[] = {u"unit Caf\u00e9;", u"", u"  x := 1; // \u20ac", u"end."};
  for (const auto& E : Encodings)
    for (const iw::TLineBreak Break : Breaks)
      for (const bool Final : {true, false}) {
        std::u16string Text;
        for (const std::u16string& L : Lines) Text += L + std::u16string(iw::LineBreakText(Break));
        if (!Final) Text.resize(Text.size() - iw::LineBreakText(Break).size());
        const std::string Encoded = iw::EncodeText(Text, {E.Encoding, E.Bom, Break});
        const QByteArray Bytes(Encoded.data(), static_cast<qsizetype>(Encoded.size()));
        Write(Path("r.txt"), Bytes);
        TMemoCore Memo;
        Memo.Lines().LoadFromFile(Path("r.txt"));
        Memo.Lines().SaveToFile(Path("s.txt"));
        EXPECT_EQ(Read(Path("s.txt")), Bytes) << E.Name << " " << iw::LineBreakName(Break) << " final " << Final;
      }
  // Texts without a line: nothing to end.
  for (const QByteArray& Bytes : {QByteArray(), QByteArray("\n"), QByteArray("\r\n\r\n")}) {
    Write(Path("r.txt"), Bytes);
    TMemoCore Memo;
    Memo.Lines().LoadFromFile(Path("r.txt"));
    Memo.Lines().SaveToFile(Path("s.txt"));
    EXPECT_EQ(Read(Path("s.txt")), Bytes) << Bytes.toHex().toStdString();
  }
  // UTF-16 with an odd byte count: the last byte is no character; it comes back.
  const QByteArray OddBytes[] = {
      QByteArray("\xFF\xFE" "a\0\r\0\n\0" "b\0" "c", 11), QByteArray("\xFF\xFE" "a\0\n\0" "c", 7),
      QByteArray("\xFE\xFF\0a\0\n\0b" "\x01", 9), QByteArray("\xFE\xFF" "\x01", 3)};
  for (const QByteArray& Bytes : OddBytes) {
    Write(Path("r.txt"), Bytes);
    TMemoCore Memo;
    Memo.Lines().LoadFromFile(Path("r.txt"));
    EXPECT_FALSE(Memo.Lines().Text().contains(QChar(0xFFFD))) << Bytes.toHex().toStdString();
    Memo.Lines().SaveToFile(Path("s.txt"));
    EXPECT_EQ(Read(Path("s.txt")), Bytes) << Bytes.toHex().toStdString();
  }
  // Whatever the load made of the bytes (tabs expanded, blanks and control
  // characters at line ends, mixed line breaks, NUL bytes), they come back.
  // Edited, mixed line breaks take the first kind; the ending stays as it was.
  for (const QByteArray& Bytes : {QByteArray("a\r\nb\nc\rd"), QByteArray("\tx \r\ny\x01\r\n"),
                                  QByteArray("a\0\r\0b\0", 6)}) {
    Write(Path("r.txt"), Bytes);
    TMemoCore Memo;
    Memo.Lines().LoadFromFile(Path("r.txt"));
    Memo.Lines().SaveToFile(Path("s.txt"));
    EXPECT_EQ(Read(Path("s.txt")), Bytes) << Bytes.toHex().toStdString();
  }
  TMemoCore Memo;
  Write(Path("r.txt"), "a\r\nb\nc\rd");
  Memo.Lines().LoadFromFile(Path("r.txt"));
  Memo.Lines().Put(0, QStringLiteral("a"));
  Memo.Lines().SaveToFile(Path("s.txt"));
  EXPECT_EQ(Read(Path("s.txt")), QByteArray("a\r\nb\r\nc\r\nd"));
  // A new text ends with a break.
  TMemoCore New;
  New.Lines().SetText(QStringLiteral("a"));
  New.Lines().SaveToFile(Path("n.txt"));
  EXPECT_EQ(Read(Path("n.txt")), QByteArray("a\n"));
}

// A line that starts with U+FEFF or U+FFFE keeps it: loaded, saved without an
// edit, saved after one, and through a stream (as working files park text in
// UTF-8 with a mark). Before, a UTF-8 line lost a leading U+FEFF and a wide
// line that started with either was read as a mark, U+FFFE swapping its bytes.
TEST_F(LineStoreFiles, ALineThatStartsWithAMarkKeepsIt) {
  for (const iw::test::TLineStartMarkCase& C : iw::test::LineStartMarkCases()) {
    SCOPED_TRACE(C.Name);
    Write(Path("m.txt"), C.Bytes);
    TMemoCore Memo;
    Memo.Lines().LoadFromFile(Path("m.txt"));
    EXPECT_EQ(LinesOf(Memo), C.Lines);
    Memo.Lines().SaveToFile(Path("unedited.txt"));
    EXPECT_EQ(Read(Path("unedited.txt")).toHex().toStdString(), C.Bytes.toHex().toStdString());
    Memo.Lines().Put(1, Memo.Lines().Strings(1));  // an edit that leaves the text as it is
    Memo.Lines().SaveToFile(Path("edited.txt"));
    EXPECT_EQ(Read(Path("edited.txt")).toHex().toStdString(), C.Bytes.toHex().toStdString());
    Memo.Lines().SetEncoding({iw::TTextEncoding::Utf8, true, iw::TLineBreak::LF});
    QBuffer Buffer;
    Buffer.open(QIODevice::ReadWrite);
    Memo.Lines().SaveToStream(Buffer);
    Buffer.seek(0);
    TMemoCore Other;
    Other.Lines().LoadFromStream(Buffer);
    EXPECT_EQ(LinesOf(Other), C.Lines);
  }
}

// The bytes for an unedited save are kept only where the lines would not give
// them back; the first edit lets them go.
TEST_F(LineStoreFiles, FileBytesKeptOnlyWhereTheLinesWouldNotGiveThemBack) {
  const struct {
    QByteArray Bytes;
    bool Kept;
  } Cases[] = {
      {"a\nb\n", false},         {"a\r\nb", false},        {"caf\xE9\r\n", false},
      {QByteArray("a\0\n\0", 4), false}, {"a \nb\n", true},         {"\tx\n", true},
      {"a\r\nb\nc", true},       {"a\x01\n", true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Bytes.toHex().toStdString());
    Write(Path("k.txt"), C.Bytes);
    TMemoCore Memo;
    Memo.Lines().LoadFromFile(Path("k.txt"));
    EXPECT_EQ(Memo.Lines().LoadedBytes() != nullptr, C.Kept);
    Memo.Lines().SaveToFile(Path("s.txt"));
    EXPECT_EQ(Read(Path("s.txt")), C.Bytes);
    Memo.Lines().Put(0, Memo.Lines().Strings(0));
    EXPECT_EQ(Memo.Lines().LoadedBytes(), nullptr);
  }
}

TEST_F(LineStoreFiles, StreamRoundTripUntrimmed) {
  TMemoCore Memo;
  Memo.Lines().SetText(QStringLiteral("a  \r\nb"));
  QBuffer Buffer;
  Buffer.open(QIODevice::ReadWrite);
  Memo.Lines().SaveToStream(Buffer);
  EXPECT_EQ(Buffer.data(), QByteArray("a  \nb\n"));
  Buffer.seek(0);
  TMemoCore Other;
  Other.Lines().LoadFromStream(Buffer);
  EXPECT_EQ(Dump(Other), "a  |b");
}

// Valid UTF-8 is cut into lines straight from the bytes; every input must load
// exactly as decoding the whole text first would.
TEST_F(LineStoreFiles, LoadMatchesWholeTextDecoding) {
  const QByteArray Cases[] = {
      "a\nb\n",           "a\r\nb",          "a\rb\r\n\nc",     "",
      "\n\n",             "\xEF\xBB\xBF",     "\xEF\xBB\xBFx\r\ny", "h\xC3\xA9\xF0\x9F\x98\x80\n",
      "caf\xE9\r\n",       "\xEF\xBB\xBF\xE9",  "\xED\xA0\x80",       QByteArray("\xFF\xFE" "a\0\n\0", 6),
      "tab\there\n",      "x\n\xEF\xBB\xBFy\n",
  };
  for (const QByteArray& Bytes : Cases) {
    SCOPED_TRACE(Bytes.toHex().toStdString());
    iw::TDecodedText Want = iw::DecodeText(std::string_view(Bytes.constData(), size_t(Bytes.size())));
    QStringList WantLines;
    for (const std::u16string& L : iw::SplitLines(Want.Text))
      WantLines << memo::ExpandTabs(QString(reinterpret_cast<const QChar*>(L.data()), qsizetype(L.size())), 4);
    TMemoCore Memo;
    QBuffer Buffer;
    Buffer.setData(Bytes);
    ASSERT_TRUE(Buffer.open(QIODevice::ReadOnly));
    Memo.Lines().LoadFromStream(Buffer);
    EXPECT_EQ(Memo.Lines().ToStringList(), WantLines);
    EXPECT_TRUE(Memo.Lines().Encoding() == Want.Format);
  }
}

}  // namespace
