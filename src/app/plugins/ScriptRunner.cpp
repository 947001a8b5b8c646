// The script runner; see ScriptRunner.h.
#include "app/plugins/ScriptRunner.h"

#include "script/ScriptEngine.h"
#include "app/common/UserDialogs.h"
#include "editor/MemoUtils.h"
#include "editor/QorFMXMemo.h"
#include "platform/QtPaths.h"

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

TQorFMXMemo* MemoOf(const TScriptValue& AValue) {
  const auto* object = std::get_if<TScriptObject>(&AValue);
  if (!object || !object->Instance) throw std::runtime_error("The editor is nil");
  return static_cast<TQorFMXMemo*>(object->Instance);
}

}  // namespace

bool RunMemoScript(TQorFMXMemo* AMemo, TUserDialogs& ADialogs, const QStringList& ALines) {
  if (!AMemo) return false;
  TScriptEngine engine;
  TScriptValue memoVariable = TScriptObject{u"TQorFMXMemo", AMemo};
  TScriptValue memoText = std::u16string();
  try {
    engine.Reset();
    engine.AddModule(u"1");
    engine.RegisterClassType(u"TStrings", {{u"Text", u"string",
                                            [](void* AInstance) -> TScriptValue {
                                              return ToU16(GetMemoText(*static_cast<TQorFMXMemo*>(AInstance)));
                                            },
                                            [](void* AInstance, const TScriptValue& AValue) {
                                              SetMemoText(*static_cast<TQorFMXMemo*>(AInstance), FromValue(AValue));
                                            }}});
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
                            [](const std::vector<TScriptValue>& AArguments) -> TScriptValue {
                              return ToU16(GetMemoText(*MemoOf(AArguments.at(0))));
                            });
    for (const QString& line : ALines) engine.AddCode(u"1", ToU16(line));
    if (!engine.Compile()) {
      for (const std::string& error : engine.Errors()) ADialogs.ShowMessage(QString::fromStdString(error));
      return false;
    }
    engine.Run();
    return true;
  } catch (const std::exception& e) {
    ADialogs.ShowMessage(QStringLiteral("Error: Run script: ") + QString::fromUtf8(e.what()));
    return false;
  }
}

}  // namespace iw
