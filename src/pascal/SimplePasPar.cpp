// Parser framework: construction, messages, expect operations, junk, trial parses.
#include "SimplePasPar.h"

#include "AsciiCase.h"
#include "ParserStack.h"
#include "platform/TextFile.h"

#include <pthread.h>

#include <exception>

namespace iw::pascal {

namespace {

std::u16string Expected(std::u16string_view AWhat, std::u16string_view AFound) {
  std::u16string M = u"'";
  M.append(AWhat);
  M += u"' expected found '";
  M.append(AFound);
  M += u"'";
  return M;
}

// The look-ahead of a bracketed typed constant stops at these tokens outside brackets
// and, inside, at the words no bracketed value goes past (both include ptNull, the
// end of the text).
constexpr TTokenSet CConstantScanStop = {ptSemiColon, ptAnd,   ptBegin, ptCase,  ptColon,
                                         ptElse,      ptEnd,   ptIf,    ptMinus, ptNull,
                                         ptOr,        ptPlus,  ptShl,   ptShr,   ptSlash,
                                         ptStar,      ptWhile, ptWith,  ptXor};
constexpr TTokenSet CConstantGroupEnd = {ptIf,  ptBegin, ptCase,  ptElse,
                                         ptEnd, ptNull,  ptWhile, ptWith};
std::uint64_t MemoKey(int AKind, int APos) {
  return (static_cast<std::uint64_t>(AKind) << 32) | static_cast<std::uint32_t>(APos);
}

} // namespace

ESyntaxError::ESyntaxError(const std::u16string& AMsg, TTokenPoint APosXY)
    : std::runtime_error(iw::Utf16ToUtf8(AMsg)), PosXY(APosXY), FMessage(AMsg) {}

void RunWithParserStack(const std::function<void()>& AWork) {
  if (OnParserStack()) {
    AWork();  // this thread's stack is big enough already
    return;
  }
  constexpr std::size_t CStackSize = CParserStackSize;
  struct TJob {
    const std::function<void()>* Work;
    std::exception_ptr Error;
  } Job{&AWork, nullptr};
  pthread_attr_t Attr;
  pthread_attr_init(&Attr);
  pthread_attr_setstacksize(&Attr, CStackSize);
  pthread_t Thread;
  auto Body = [](void* AJob) -> void* {
    auto* J = static_cast<TJob*>(AJob);
    try {
      (*J->Work)();
    } catch (...) {
      J->Error = std::current_exception();
    }
    return nullptr;
  };
  int Rc = pthread_create(&Thread, &Attr, Body, &Job);
  pthread_attr_destroy(&Attr);
  if (Rc != 0) {
    AWork(); // no thread available: run here
    return;
  }
  pthread_join(Thread, nullptr);
  if (Job.Error)
    std::rethrow_exception(Job.Error);
}

TpqSimplePasPar::TNestingGuard::TNestingGuard(TpqSimplePasPar& AParser) : FParser(AParser) {
  if (++FParser.FDepth > CMaxNestingDepth) {
    --FParser.FDepth;
    std::u16string Msg = u"Nesting too deep";
    TTokenPoint At = FParser.MessagePlace(Msg);
    throw ESyntaxError(Msg, At);
  }
}

TpqSimplePasPar::TpqSimplePasPar()
    : FLexer(std::make_unique<TpqPasLex>()),
      FTrialMemo(std::make_shared<TTrialMemo>()) {
  TpqPasLex& L = *FLexer;
  L.OnCompDirect = [this](TpqBasePasLex& S) { CompDirectHandler(S); };
  L.OnDefineDirect = [this](TpqBasePasLex& S) { DefineDirectHandler(S); };
  L.OnElseDirect = [this](TpqBasePasLex& S) { ElseDirectHandler(S); };
  L.OnEndIfDirect = [this](TpqBasePasLex& S) { EndIfDirectHandler(S); };
  L.OnIfDefDirect = [this](TpqBasePasLex& S) { IfDefDirectHandler(S); };
  L.OnIfNDefDirect = [this](TpqBasePasLex& S) { IfNDefDirectHandler(S); };
  L.OnIfOptDirect = [this](TpqBasePasLex& S) { IfOptDirectHandler(S); };
  L.OnResourceDirect = [this](TpqBasePasLex& S) { ResourceDirectHandler(S); };
  L.OnUnDefDirect = [this](TpqBasePasLex& S) { UnDefDirectHandler(S); };
  L.OnIfDirect = [this](TpqBasePasLex& S) { IfDirectHandler(S); };
  L.OnIfEndDirect = [this](TpqBasePasLex& S) { IfEndDirectHandler(S); };
  L.OnElseIfDirect = [this](TpqBasePasLex& S) { ElseIfDirectHandler(S); };
  L.OnIncludeMessage = [this](TMessageEventType ATyp, const std::u16string& AMsg, int AX, int AY) {
    if (OnMessage)
      OnMessage(ATyp, AMsg, AX, AY);
  };
}

TpqSimplePasPar::~TpqSimplePasPar() = default;

void TpqSimplePasPar::Run(std::u16string_view AText) {
  // Remembered outcomes are keyed by token positions of one text.
  FTrialMemo = std::make_shared<TTrialMemo>();
  FLexer->SetOrigin(AText);
  SourceFile();
}

void TpqSimplePasPar::RunBytes(std::string_view ABytes) { Run(iw::DecodeText(ABytes).Text); }

// --- messages and expectations ----------------------------------------------

// Inside included text, a message is placed at the directive in the text being
// parsed and names the included file with the token's own line and column.
TTokenPoint TpqSimplePasPar::MessagePlace(std::u16string& AMsg) const {
  if (FLexer->IncludeDepth() == 0)
    return FLexer->PosXY();
  const TTokenPoint In = FLexer->SourcePosXY();
  AMsg += u" in " + iw::Utf8ToUtf16(FLexer->SourcePath()) + u"(" +
          iw::Utf8ToUtf16(std::to_string(In.Y)) + u"," + iw::Utf8ToUtf16(std::to_string(In.X)) +
          u")";
  return FLexer->MainPosXY();
}

void TpqSimplePasPar::SendMessage(TMessageEventType ATyp, const std::u16string& AMsg) {
  if (!OnMessage)
    return;
  std::u16string Msg = AMsg;
  TTokenPoint P = MessagePlace(Msg);
  OnMessage(ATyp, Msg, P.X, P.Y);
}

void TpqSimplePasPar::SynError(TpqParseError AError) {
  ++FErrors;
  if (OnMessage)
    SendMessage(meError, ParseErrorName(AError) + u" found " + FLexer->Token());
}

void TpqSimplePasPar::ExpectToken(TptTokenKind AToken) {
  if (TokenID() == AToken) {
    Consume();
    return;
  }
  if (TokenID() == ptNull) {
    ExpectTokenOrAbort(AToken);
    return;
  }
  ++FErrors;
  if (OnMessage)
    SendMessage(meError, Expected(TokenName(AToken), FLexer->TokenView()));
}

void TpqSimplePasPar::ExpectOperand(int AStart) {
  if (FLexer->TokenPos() != AStart)
    return;
  ++FErrors;
  if (!OnMessage)
    return;
  std::u16string_view Found = TokenID() == ptNull ? std::u16string_view(u"end of file") : FLexer->TokenView();
  SendMessage(meError, Expected(u"Expression", Found));
}

void TpqSimplePasPar::ExpectDirective(TptTokenKind AToken) {
  if (ExID() == AToken) {
    Consume();
    return;
  }
  if (TokenID() == ptNull) {
    ExpectTokenOrAbort(AToken);
    return;
  }
  ++FErrors;
  if (OnMessage)
    SendMessage(meError, Expected(u"EX:" + TokenName(AToken), FLexer->TokenView()));
}

void TpqSimplePasPar::ExpectTokenOrAbort(TptTokenKind AToken) {
  if (TokenID() == AToken) {
    Consume();
    return;
  }
  std::u16string Found =
      TokenID() == ptNull ? std::u16string(u"end of file") : FLexer->Token();
  std::u16string Msg = Expected(TokenName(AToken), Found);
  TTokenPoint At = MessagePlace(Msg);
  throw ESyntaxError(Msg, At);
}

void TpqSimplePasPar::Consume() { FLexer->NextNoJunk(); }

TptTokenKind TpqSimplePasPar::CurrentExID() { return ExID(); }
TptTokenKind TpqSimplePasPar::CurrentTokenID() { return TokenID(); }
TptTokenKind TpqSimplePasPar::CurrentGenID() { return GenID(); }

void TpqSimplePasPar::SemicolonSeparator() {
  static constexpr TTokenSet Optional = {ptElse,    ptEnd,        ptExcept, ptFinalization,
                                         ptFinally, ptRoundClose, ptUntil};
  if (!Optional.Contains(TokenID()))
    ExpectToken(ptSemiColon);
}

bool TpqSimplePasPar::ExIDIn(const TTokenSet& AWords) const {
  return AWords.Contains(ExID()) || (TokenID() == ptLibrary && AWords.Contains(ptLibrary));
}

TptTokenKind TpqSimplePasPar::AheadTokenID() {
  FLexer->InitAhead();
  return FLexer->AheadTokenID();
}

bool TpqSimplePasPar::AtWord(std::u16string_view AWord) const {
  return TokenID() == ptIdentifier && ExID() == ptUnknown && SameTextAscii(FLexer->TokenView(), AWord);
}

bool TpqSimplePasPar::AtBitpackedWord() {
  static constexpr TTokenSet Follow = {ptArray, ptClass, ptFile, ptObject, ptRecord, ptSet};
  return AtWord(u"bitpacked") && Follow.Contains(AheadTokenID());
}

bool TpqSimplePasPar::AtGenericWord() {
  static constexpr TTokenSet Follow = {ptClass,    ptConstructor, ptDestructor,
                                       ptFunction, ptIdentifier,  ptProcedure};
  return TokenID() == ptIdentifier && SameTextAscii(FLexer->TokenView(), u"generic") &&
         Follow.Contains(AheadTokenID());
}

bool TpqSimplePasPar::SkipGenericWord() {
  if (!AtGenericWord())
    return false;
  Consume();
  return true;
}

bool TpqSimplePasPar::AtSpecializeWord() {
  return TokenID() == ptIdentifier && SameTextAscii(FLexer->TokenView(), u"specialize") &&
         AheadTokenID() == ptIdentifier;
}

bool TpqSimplePasPar::SkipSpecializeWord() {
  if (!AtSpecializeWord())
    return false;
  Consume();
  return true;
}

bool TpqSimplePasPar::StartsMemberName() {
  TptTokenKind Next = AheadTokenID();
  return Next == ptColon || Next == ptComma || Next == ptEqual;
}

// --- directive handlers -----------------------------------------------------

void TpqSimplePasPar::ReportNotSupported() {
  SendMessage(meNotSupported, u"Currently not supported " + FLexer->Token());
}

void TpqSimplePasPar::MoveOn(TpqBasePasLex& ASender) {
  if (&ASender == FLexer.get())
    Consume();
  else
    ASender.Next();
}

void TpqSimplePasPar::CompDirectHandler(TpqBasePasLex& ASender) {
  ReportNotSupported();
  ASender.Next();
}
void TpqSimplePasPar::DefineDirectHandler(TpqBasePasLex& ASender) { ASender.Next(); }
void TpqSimplePasPar::ElseDirectHandler(TpqBasePasLex& ASender) { MoveOn(ASender); }
void TpqSimplePasPar::EndIfDirectHandler(TpqBasePasLex& ASender) { MoveOn(ASender); }
void TpqSimplePasPar::IfDefDirectHandler(TpqBasePasLex& ASender) { MoveOn(ASender); }
void TpqSimplePasPar::IfNDefDirectHandler(TpqBasePasLex& ASender) { MoveOn(ASender); }
void TpqSimplePasPar::IfOptDirectHandler(TpqBasePasLex& ASender) {
  ReportNotSupported();
  ASender.Next();
}
void TpqSimplePasPar::ResourceDirectHandler(TpqBasePasLex& ASender) {
  ReportNotSupported();
  ASender.Next();
}
void TpqSimplePasPar::UnDefDirectHandler(TpqBasePasLex& ASender) { ASender.Next(); }
void TpqSimplePasPar::IfDirectHandler(TpqBasePasLex& ASender) { MoveOn(ASender); }
void TpqSimplePasPar::IfEndDirectHandler(TpqBasePasLex& ASender) { MoveOn(ASender); }
void TpqSimplePasPar::ElseIfDirectHandler(TpqBasePasLex& ASender) { MoveOn(ASender); }

// --- junk ---------------------------------------------------------------------

void TpqSimplePasPar::SkipInitialJunk() {
  if (FLexer->IsJunk()) {
    switch (TokenID()) {
    case ptAnsiComment: AnsiCommentJunk(); break;
    case ptBorComment: BorCommentJunk(); break;
    case ptSlashesComment: SlashCommentJunk(); break;
    case ptSpace: SpaceJunk(); break;
    case ptCRLF: LineBreakJunk(); break;
    case ptCRLFCo: CommentLineBreakJunk(); break;
    case ptSquareOpen: AttributeClause(); break;
    default: FLexer->Next(); break;
    }
  }
  FLastNoJunkPos = FLexer->TokenPos();
  FLastNoJunkLen = FLexer->TokenLen();
}

#define IW_JUNK_RULE(Rule, Kind)                                                               \
  void TpqSimplePasPar::Rule() {                                                               \
    ExpectToken(Kind);                                                                         \
    while (TokenID() == Kind)                                                                  \
      FLexer->Next();                                                                          \
  }
IW_JUNK_RULE(AnsiCommentJunk, ptAnsiComment)
IW_JUNK_RULE(BorCommentJunk, ptBorComment)
IW_JUNK_RULE(SlashCommentJunk, ptSlashesComment)
IW_JUNK_RULE(SpaceJunk, ptSpace)
IW_JUNK_RULE(CommentLineBreakJunk, ptCRLFCo)
IW_JUNK_RULE(LineBreakJunk, ptCRLF)
#undef IW_JUNK_RULE

// --- trial parses -------------------------------------------------------------

void TpqSimplePasPar::PrepareTrialParser() {
  if (!AheadParse)
    AheadParse = std::make_unique<TpqSimplePasPar>();
  AheadParse->FTrialMemo = FTrialMemo;
  AheadParse->FSkipBracketedValues = FSkipBracketedValues;
  AheadParse->FDepth = FDepth;
  AheadParse->FInRound = 0;
  AheadParse->FErrors = 0;
  AheadParse->FLexer->InitFrom(*FLexer);
}

// Where the look-ahead scan of a bracketed typed constant stops (the current token is
// "("): at the first token of CConstantScanStop outside brackets, or at a word that
// ends a bracket group left open. Where a scan stops depends only on where it starts,
// so the stop is remembered for every token the scan passed, those inside the groups
// it stepped over included: the scans of a table's rows, of nested brackets and of
// brackets left open by broken code then stop at once where an earlier scan went
// on, and the look-ahead reads each token a bounded number of times. (Measured,
// release build: two parses of 8,000 broken constants "C: T = ((" in a row took
// 2.3 s when only the tokens outside brackets were remembered, 0.012 s now.)
int TpqSimplePasPar::ConstantScanStop() {
  const int Kind = static_cast<int>(TTrialKind::tkConstantScan);
  TTrialMemo& Memo = *FTrialMemo;
  FLexer->InitAhead();
  TpqBasePasLex& A = FLexer->AheadLex();
  std::vector<TScannedToken> Passed;
  auto Pass = [&] {
    Passed.push_back({A.TokenPos(), A.TokenID()});
    A.NextNoJunk();
    ++Memo.ConstantScanTokens;
  };
  ++Memo.ConstantScanTokens;
  int Result = ptNull;
  for (;;) {
    auto It = Memo.Outcomes.find(MemoKey(Kind, A.TokenPos()));
    if (It != Memo.Outcomes.end()) {
      Result = It->second;
      break;
    }
    if (CConstantScanStop.Contains(A.TokenID())) {
      Result = A.TokenID();
      break;
    }
    if (A.TokenID() != ptRoundOpen) {
      Pass();
      continue;
    }
    int Count = 1;
    Pass();
    while (Count > 0 && !CConstantGroupEnd.Contains(A.TokenID())) {
      if (A.TokenID() == ptRoundOpen)
        ++Count;
      else if (A.TokenID() == ptRoundClose)
        --Count;
      Pass();
    }
  }
  RememberConstantScan(Passed, Result);
  return Result;
}

// ConstantScanStop's walk (without its memo: where a scan stops depends only on where
// it starts) and, beside it, the depth of the value's own brackets, until both are
// known. A value that fails either way is parsed as usual, so a region read here is
// never read again by this look-ahead: it is either passed over or remembered by
// ConstantScanStop, and every token is still read a bounded number of times.
bool TpqSimplePasPar::ScanBracketedValue(int& AStop) {
  TTrialMemo& Memo = *FTrialMemo;
  FLexer->InitAhead();
  TpqBasePasLex& A = FLexer->AheadLex();
  if (Memo.Outcomes.contains(MemoKey(static_cast<int>(TTrialKind::tkConstantScan), A.TokenPos())))
    return false;
  AStop = -1;
  int Inner = 0;  // the group ConstantScanStop steps over, when it is in one
  int Depth = 1;  // the value's own brackets
  for (;;) {
    const TptTokenKind Token = A.TokenID();
    if (AStop < 0) {
      if (Inner > 0 && CConstantGroupEnd.Contains(Token))
        Inner = 0;
      if (Inner == 0 && CConstantScanStop.Contains(Token))
        AStop = Token;
      else if (Token == ptRoundOpen)
        ++Inner;
      else if (Token == ptRoundClose && Inner > 0)
        --Inner;
    }
    if (Depth > 0) {
      if (CConstantGroupEnd.Contains(Token))
        return false;
      if (Token == ptRoundOpen)
        ++Depth;
      else if (Token == ptRoundClose)
        --Depth;
    }
    if (AStop >= 0 && Depth == 0)
      return true;
    A.NextNoJunk();
    ++Memo.ConstantScanTokens;
  }
}

void TpqSimplePasPar::SkipBrackets() {
  int Depth = 0;
  do {
    if (TokenID() == ptRoundOpen)
      ++Depth;
    else if (TokenID() == ptRoundClose)
      --Depth;
    Consume();
  } while (Depth > 0 && TokenID() != ptNull);
}

// Gives every token of APassed, the tokens a scan read before it stopped with
// AResult, the stop of a scan starting there. Inside a group a scan steps over, a
// stop token stops a scan that starts there; a "(" leads to the token after its ")",
// or to the scan's own stop when its group stays open to the end (only a word of
// CConstantGroupEnd ends a scan in mid-group); any other token leads to the next.
void TpqSimplePasPar::RememberConstantScan(const std::vector<TScannedToken>& APassed,
                                           int AResult) {
  const int Kind = static_cast<int>(TTrialKind::tkConstantScan);
  const int N = static_cast<int>(APassed.size());
  std::vector<int> After(N, -1); // for a "(": the index after its ")", if any
  std::vector<int> Open;
  for (int I = 0; I < N; ++I) {
    if (APassed[I].Token == ptRoundOpen) {
      Open.push_back(I);
    } else if (APassed[I].Token == ptRoundClose && !Open.empty()) {
      After[Open.back()] = I + 1;
      Open.pop_back();
    }
  }
  std::vector<int> Stop(N + 1);
  Stop[N] = AResult;
  auto& Outcomes = FTrialMemo->Outcomes;
  for (int I = N - 1; I >= 0; --I) {
    TptTokenKind Token = APassed[I].Token;
    if (CConstantScanStop.Contains(Token)) {
      Stop[I] = Token;
      continue;
    }
    if (Token == ptRoundOpen)
      Stop[I] = After[I] < 0 ? AResult : Stop[After[I]];
    else
      Stop[I] = Stop[I + 1];
    Outcomes[MemoKey(Kind, APassed[I].Pos)] = Stop[I];
  }
}

} // namespace iw::pascal
