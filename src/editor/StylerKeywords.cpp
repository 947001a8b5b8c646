// Keyword lists of the language stylers, in their stored order (duplicates included).
// Entries holding a blank never match: words end at a blank.
#include "StylerKeywords.h"

#include <initializer_list>

namespace {

// Turns the literals into QStrings in the given order, keeping repeats. The reserve sizes the list
// once from the initializer count.
QStringList ToList(std::initializer_list<const char16_t*> AWords) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(AWords.size()));
  // With no length given, fromUtf16 reads up to the terminating zero, so non-ASCII letters in an
  // entry are kept as written.
  for (const char16_t* word : AWords) list.append(QString::fromUtf16(word));
  return list;
}

}  // namespace

// The list is a function-local static. It is built on the first call only, and concurrent first
// calls still build it just once. Every call returns a reference to the same object, which lives
// until program exit, so callers must copy it before changing it.
const QStringList& PascalKeyWords() {
  // Every entry here is upper case, and the stored case is kept exactly as written.
  static const QStringList list = ToList({
      u"UNIT", u"INTERFACE", u"IMPLEMENTATION", u"USES", u"CONST", u"PROGRAM", u"PRIVATE", u"PUBLIC",
      u"PUBLISHED", u"PROTECTED", u"PROPERTY", u"FUNCTION", u"FINALISE", u"INITIALISE", u"VAR", u"BEGIN",
      u"WITH", u"END", u"FOR", u"TO", u"DO", u"NOT", u"IF", u"THEN", u"ELSE", u"TYPE", u"WHILE", u"REPEAT",
      u"UNTIL", u"BREAK", u"CONTINUE", u"VIRTUAL", u"OVERRIDE", u"DEFAULT", u"CLASS", u"STORED",
      u"INHERITED", u"PROCEDURE", u"CONSTRUCTOR", u"DESTRUCTOR", u"FINALLY", u"RAISE", u"STRING", u"TRY",
      u"EXCEPT", u"STDCALL", u"CDECL", u"PASCAL", u"NIL", u"CASE", u"REINTRODUCE", u"PACKED", u"RECORD",
      u"MESSAGE", u"IN", u"IS", u"SHL", u"SHR", u"MOD", u"DIV", u"XOR", u"OR", u"AND", u"OF", u"SET",
      u"DOWNTO", u"EXPORTS", u"LIBRARY", u"AS", u"ASM", u"DYNAMIC", u"OBJECT", u"THREADVAR", u"FILE",
      u"ABSTRACT", u"OVERLOAD", u"ASSEMBLER", u"ABSOLUTE", u"AUTOMATED", u"EXTERNAL", u"REGISTER",
      u"DISPINTERFACE", u"RESOURCESTRING", u"NEAR", u"FAR", u"LABEL", u"OUT", u"SAFECALL", u"DISPID",
      u"ARRAY", u"INLINE", u"FORWARD", u"PLATFORM", u"DEPRECATED"
  });
  return list;
}

const QStringList& BasicKeyWords() {
  // Entries are upper case, as in the Pascal list, and are built once on first call like every
  // list in this file.
  static const QStringList list = ToList({
      u"ALIAS", u"ALL", u"AND", u"AS", u"ATTACH", u"AUTO", u"AUTOX", u"CALL", u"CASE", u"CFUNCTION",
      u"CLEAR", u"DCOMPLEX", u"DEC", u"DECLARE", u"DEFAULT", u"DIM", u"DO", u"DOUBLE", u"EACH", u"ELSE",
      u"ELSEIF", u"END", u"ENDIF", u"ERROR", u"EXIT", u"EXPLICIT", u"EXPORT", u"EXTERNAL", u"FALSE",
      u"FINALLY", u"FOR", u"FOR NEXT", u"FUNCADDR", u"FUNCTION", u"GIANT", u"GOADDR", u"GOSUB", u"GOTO",
      u"IF", u"IFF", u"IFT", u"IFZ", u"IMPORT", u"IN", u"INC", u"INTERNAL", u"IS", u"LIBRARYS", u"LOOP",
      u"MOD", u"MODULE", u"NEXT", u"NEW", u"NOT", u"NOTHING", u"OFF", u"ON", u"OPTION", u"OR", u"PRINT",
      u"PROGRAM", u"PROTECTED", u"PUBLIC", u"QUIT", u"READ", u"REDIM", u"RETURN", u"SBYTE", u"SCOMPLEX",
      u"SELECT", u"SHARED", u"SFUNCTION", u"SHARED", u"SINGLE", u"SLONG", u"SSHORT", u"STATIC", u"STEP",
      u"STOP", u"STRING", u"SUB", u"SUBADDR", u"SWAP", u"THEN", u"TO", u"TRUE", u"TRY", u"TYPE", u"TYPEOF",
      u"UBYTE", u"ULONG", u"UNION", u"UNTIL", u"USHORT", u"VERSION", u"VOID", u"WHEN", u"WHILE", u"WRITE",
      u"XLONG", u"XOR"
  });
  return list;
}

const QStringList& ScriptKeyWords() {
  // Besides words, this list holds single punctuation entries "{", "}", "(", ")" and ";", which
  // are stored like any other entry.
  static const QStringList list = ToList({
      u"SCRIPT", u"OBJECT", u"FOR", u"IF", u"THEN", u"THIS", u"DO", u"WHILE", u"BREAK", u"{", u"}", u"(",
      u")", u"SWITCH", u"ELSE", u"FUNCTION", u"WINDOW", u"DOCUMENT", u";", u"RETURN", u"STYLE", u"VAR",
      u"WINDOW", u"LOCATION"
  });
  return list;
}

const QStringList& HtmlKeyWords() {
  // Tag names are stored bare and upper case, without angle brackets or a closing slash.
  static const QStringList list = ToList({
      u"A", u"B", u"I", u"U", u"P", u"BASE", u"BLINK", u"LINK", u"FONT", u"STRONG", u"IMG", u"BASEFONT",
      u"BGSOUND", u"DD", u"DEL", u"DFN", u"DIR", u"DIV", u"DL", u"DT", u"COL", u"BR", u"HR", u"COLGROUP",
      u"TABLE", u"MULTICOL", u"TBODY", u"TD", u"TEXTAREA", u"TFOOT", u"TH", u"THEAD", u"TR", u"TT",
      u"CAPTION", u"CENTER", u"CITE", u"CODE", u"BLOCKQUOTE", u"FORM", u"FRAME", u"IFRAME", u"ILAYER",
      u"FRAMESET", u"BUTTON", u"LABEL", u"LAYER", u"OPTION"
  });
  return list;
}

const QStringList& XmlKeyWords() {
  // Entries mix cases and keep punctuation such as a leading "!", brackets or a colon, so each
  // must be matched with those characters included.
  static const QStringList list = ToList({
      u"val", u"encoding", u"xml version", u"]]", u"![CDATA[", u"![IGNORE[", u"![INCLUDE[", u"!ELEMENT",
      u"!DOCTYPE", u"PCDATA", u"REQUIRED", u"IMPLIED", u"FIXED", u"ENTITY", u"NMTOKEN", u"NMTOKENS",
      u"NOTATION", u"ID", u"IDREF", u"IDREFS", u"xml:space", u"xml:lang"
  });
  return list;
}

const QStringList& SqlKeyWords() {
  // Capitalisation varies by entry, and some words appear in more than one spelling, such as
  // "Begin" and "BEGIN", or "While" and "WHILE".
  static const QStringList list = ToList({
      u"Proc", u"Procedure", u"Begin", u"End", u"While", u"BEGIN", u"END", u"FOR", u"TO", u"DO", u"NOT",
      u"IF", u"ELSE", u"WHILE", u"REPEAT", u"UNTIL", u"BREAK", u"CONTINUE", u"EXEC", u"Insert", u"Values",
      u"Update", u"From", u"Delete", u"Declare", u"Set", u"Open", u"Fetch", u"Close", u"Deallocate",
      u"Return", u"Rollback", u"Transaction", u"Trans", u"and", u"or", u"Order", u"By", u"Group", u"Having",
      u"Where", u"Left", u"Right", u"Join", u"Inner", u"Outer", u"On", u"Create", u"Delete", u"Select",
      u"Like"
  });
  return list;
}

const QStringList& CSharpKeyWords() {
  // Entries are upper case; some words, such as DEFAULT, occur more than once and are all kept.
  static const QStringList list = ToList({
      u"NAMESPACE", u"USING", u"GET", u"SET", u"PRIVATE", u"PUBLIC", u"INTERNAL", u"TYPEOF", u"TYPE",
      u"INTERFACE", u"DELEGATE", u"EVENT", u"IF", u"ELSE", u"SWITCH", u"CASE", u"DEFAULT", u"DO", u"WHILE",
      u"FOR", u"FOREACH", u"BREAK", u"CONTINUE", u"RETURN", u"THROW", u"CATCH", u"TRY", u"FINALLY",
      u"CHECKED", u"UNCHECKED", u"LOCK", u"THIS", u"VALUE", u"TRUE", u"FALSE", u"NULL", u"CLASS", u"STRUCT",
      u"STATIC", u"VOID", u"UNSAFE", u"INT", u"BOOL", u"STRING", u"OBJECT", u"SBYTE", u"SHORT", u"LONG",
      u"USHORT", u"UBYTE", u"UINT", u"ULONG", u"FLOAT", u"DOUBLE", u"CHAR", u"DECIMAL", u"ENUM",
      u"IMPLEMENTATION", u"CONST", u"PROGRAM", u"PUBLISHED", u"PROTECTED", u"SEALED", u"PROPERTY",
      u"FUNCTION", u"PARAMS", u"REF", u"BASE", u"EXTERN", u"OPERATOR", u"GOTO", u"NOT", u"TO", u"IS",
      u"EXPLICIT", u"IMPLICIT", u"ABSTRACT", u"VIRTUAL", u"OVERRIDE", u"READONLY", u"DEFAULT", u"FIXED"
  });
  return list;
}

const QStringList& CppKeyWords() {
  // Entries are lower case, and some hold a blank, such as "ref class" and "ref struct".
  static const QStringList list = ToList({
      u"abstract", u"alignas", u"alignof", u"asm", u"assume", u"based", u"box", u"cdecl", u"declspec",
      u"delegate", u"event", u"except", u"fastcall", u"finally", u"forceinline", u"gc", u"hook",
      u"identifier", u"if_exists", u"if_not_exists", u"inline", u"int16", u"int32", u"int64", u"int8",
      u"interface", u"leave", u"m128", u"m128d", u"m128i", u"m64", u"multiple_inheritance", u"nogc", u"noop",
      u"pin", u"property", u"raise", u"sealed", u"single_inheritance", u"stdcall", u"super", u"thiscall",
      u"try", u"except", u"finally", u"try_cast", u"unaligned", u"unhook", u"uuidof", u"value",
      u"virtual_inheritance", u"w64", u"wchar_t", u"abstract", u"array", u"auto", u"bool", u"break", u"case",
      u"catch", u"char", u"class", u"const", u"const_cast", u"continue", u"decltype", u"default", u"делегат",
      u"delete", u"deprecated", u"dllexport", u"dllimport", u"do", u"double", u"dynamic_cast", u"else",
      u"enum", u"event", u"explicit", u"extern", u"false", u"finally", u"float", u"for", u"each", u"in",
      u"friend", u"friend_as", u"gcnew", u"generic", u"gogo", u"if", u"initonly", u"inline", u"int",
      u"interior_ptr", u"literal", u"long", u"mutable", u"naked", u"namespace", u"new", u"new", u"noinline",
      u"noreturn", u"nothrow", u"novtable", u"nullptr", u"operator", u"private", u"property", u"protected",
      u"public", u"ref class", u"ref struct", u"register", u"reinterpret_cast", u"return", u"safecast",
      u"sealed", u"selectany", u"short", u"signed", u"sizeof", u"static", u"static_assert", u"static_cast",
      u"struct", u"switch", u"this", u"thread", u"throw", u"true", u"try", u"typedef", u"typeid", u"typeid",
      u"typename", u"union", u"unsigned", u"using", u"uuid", u"virtual", u"void", u"volatile", u"while"
  });
  return list;
}

const QStringList& JavaKeyWords() {
  // Entries are lower case. "break" occurs twice and both copies are stored.
  static const QStringList list = ToList({
      u"byte", u"short", u"int", u"long", u"float", u"double", u"char", u"boolean", u"do", u"while", u"for",
      u"break", u"continue", u"else", u"switch", u"case", u"default", u"break", u"private", u"public",
      u"protected", u"final", u"static", u"abstract", u"synchronized", u"volatile", u"strictfp", u"false",
      u"true", u"null", u"return", u"void", u"package", u"import", u"try", u"catch", u"finally", u"throw",
      u"throws", u"new", u"extends", u"implements", u"class", u"instanceof", u"this", u"super"
  });
  return list;
}

const QStringList& PascalExtraKeyWords() {
  // This is a separate list from PascalKeyWords, and some words, such as NOT and EXTERNAL, appear
  // in both.
  static const QStringList list = ToList({
      u"ALIAS", u"CPPDECL", u"DISPOSE", u"EXIT", u"EXPORT", u"EXTERNAL", u"FALSE", u"FINALIZATION", u"GOTO",
      u"LOCAL", u"NAME", u"NEW", u"NOSTACKFRAME", u"NOT", u"OLDFPCCALL", u"OPERATOR", u"SELF", u"SOFTFLOAT",
      u"WRITE"
  });
  return list;
}
