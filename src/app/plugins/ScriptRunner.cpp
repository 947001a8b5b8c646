// The script runner; see ScriptRunner.h.
#include "app/plugins/ScriptRunner.h"

#include "script/ScriptEngine.h"
#include "app/common/UserDialogs.h"
#include "editor/MemoUtils.h"
#include "editor/QorFMXMemo.h"
#include "platform/QtPaths.h"

#include <optional>
#include <stdexcept>

namespace iw {

const QStringList MemoScriptLines = {
    QStringLiteral("begin"),
    QStringLiteral("  MemoText := GetMemoText(Memo1);"),
    QStringLiteral("  Memo1.Lines.Text := UpperCase(MemoText);"),
    QStringLiteral("end."),
};

QString GetMemoText(const TMemoCore& AMemo) { return AMemo.Lines().Text(); }

QString UpperCaseAscii(const QString& AText) {
  QString result = AText;
  for (QChar& c : result) {
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
  }
  return result;
}

void SetMemoText(TMemoCore& AMemo, const QString& AText) {
  const QString text = memo::SplitLinesAnyBreak(AText).join(QStringLiteral("\r\n"));
  if (text == AMemo.Lines().ToStringList().join(QStringLiteral("\r\n"))) return;
  if (AMemo.ReadOnly()) throw std::runtime_error("The editor is read-only; its text was not changed");
  const int x = AMemo.CurX();
  const int y = AMemo.CurY();
  const int top = AMemo.TopLine();
  AMemo.BlockUpdate();
  try {
    AMemo.SelectAll();
    AMemo.SetSelection(text);
    const int lastLine = qMax(AMemo.Lines().Count() - 1, 0);
    const int line = qMin(y, lastLine);
    AMemo.SetCursor(qMin(x, AMemo.Lines().Count() > 0 ? AMemo.Lines().LineLength(line) : 0), line);
    AMemo.SetTopLine(top);
  } catch (...) {
    AMemo.EndBlockUpdate();
    throw;
  }
  AMemo.EndBlockUpdate();
}

namespace {

QString FromValue(const TScriptValue& AValue) {
  const auto* text = std::get_if<std::u16string>(&AValue);
  return text ? FromU16(*text) : QString();
}

// The editor's text as the script sees it: what it wrote last, else the editor's.
// The editor itself takes the text only after the run ended without an error.
class TStagedText {
 public:
  explicit TStagedText(TQorFMXMemo* AMemo) : FMemo(AMemo) {}
  std::u16string Read(void* AInstance) const {
    Check(AInstance);
    return ToU16(FText ? *FText : GetMemoText(*FMemo));
  }
  // Kept as the editor would give it back: its lines, tabs expanded, each ended by
  // CR LF.
  void Write(void* AInstance, const TScriptValue& AValue) {
    Check(AInstance);
    QStringList lines = memo::SplitLinesAnyBreak(FromValue(AValue));
    if (lines.isEmpty()) lines.append(QString());
    QString text;
    for (const QString& line : lines) text += memo::ExpandTabs(line, FMemo->TabSize()) + QStringLiteral("\r\n");
    FText = std::move(text);
  }
  void Commit() const {
    if (FText) SetMemoText(*FMemo, *FText);
  }

 private:
  void Check(void* AInstance) const {
    if (!AInstance) throw std::runtime_error("The editor is nil");
    if (AInstance != FMemo) throw std::runtime_error("Not the editor the script runs on");
  }
  TQorFMXMemo* FMemo;
  std::optional<QString> FText;
};

TQorFMXMemo* MemoOf(const TScriptValue& AValue) {
  const auto* object = std::get_if<TScriptObject>(&AValue);
  if (!object || !object->Instance) throw std::runtime_error("The editor is nil");
  return static_cast<TQorFMXMemo*>(object->Instance);
}

}  // namespace

// The script works on a copy of the editor's text, so a run that fails (an error or
// a budget spent, after any number of writes) leaves the editor's text, undo
// history, caret and modified flag as they were; a run that ends well gives the
// editor its last text as one undo step.
bool RunMemoScript(TQorFMXMemo* AMemo, TUserDialogs& ADialogs, const QStringList& ALines) {
  if (!AMemo) return false;
  TScriptEngine engine;
  TStagedText text(AMemo);
  TScriptValue memoVariable = TScriptObject{u"TQorFMXMemo", AMemo};
  TScriptValue memoText = std::u16string();
  try {
    engine.Reset();
    engine.AddModule(u"1");
    engine.RegisterClassType(
        u"TStrings",
        {{u"Text", u"string", [&text](void* AInstance) -> TScriptValue { return text.Read(AInstance); },
          [&text](void* AInstance, const TScriptValue& AValue) { text.Write(AInstance, AValue); }}});
    engine.RegisterClassType(u"TQorFMXMemo", {{u"Lines", u"TStrings",
                                               [](void* AInstance) -> TScriptValue {
                                                 return TScriptObject{u"TStrings", AInstance};
                                               },
                                               nullptr}});
    engine.RegisterVariable(u"Memo1", u"TQorFMXMemo", &memoVariable);
    engine.RegisterVariable(u"MemoText", u"string", &memoText);
    engine.RegisterFunction(u"function UpperCase(const S: string): string;",
                            [](const std::vector<TScriptValue>& AArguments) -> TScriptValue {
                              return ToU16(UpperCaseAscii(FromValue(AArguments.at(0))));
                            });
    engine.RegisterFunction(u"function GetMemoText(Memo: TQorFMXMemo): string;",
                            [&text](const std::vector<TScriptValue>& AArguments) -> TScriptValue {
                              return text.Read(MemoOf(AArguments.at(0)));
                            });
    for (const QString& line : ALines) engine.AddCode(u"1", ToU16(line));
    if (!engine.Compile()) {
      for (const std::string& error : engine.Errors()) ADialogs.ShowMessage(QString::fromStdString(error));
      return false;
    }
    engine.Run();
    text.Commit();
    return true;
  } catch (const std::exception& e) {
    ADialogs.ShowMessage(QStringLiteral("Error: Run script: ") + QString::fromUtf8(e.what()));
    return false;
  }
}

}  // namespace iw
