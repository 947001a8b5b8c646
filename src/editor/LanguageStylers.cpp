// Constructors of the language stylers: each fills in its class defaults.
#include "LanguageStylers.h"

#include "StylerTables.h"

// Defines ClassName's constructor. It looks up the class definition by the class's own name turned
// into a string, keeps that definition's version in FVersion, and then applies the definition's
// defaults to the new object once the base constructor has run.
#define IW_LANGUAGE_STYLER_CTOR(ClassName)                                \
  ClassName::ClassName(QObject* AOwner) : TQorFMXMemoCustomStyler(AOwner) { \
    const TStylerClassDef& def = StylerClassDef(QStringLiteral(#ClassName)); \
    FVersion = def.Version;                                                 \
    ApplyClassDefaults(*this, def);                                         \
  }

// Each use turns the class name into a string, so renaming a class also changes the key that
// StylerClassDef looks up.
IW_LANGUAGE_STYLER_CTOR(TQorFMXMemoPascalStyler)
IW_LANGUAGE_STYLER_CTOR(TQorFMXMemoCSSStyler)
IW_LANGUAGE_STYLER_CTOR(TQorFMXMemoBasicStyler)
IW_LANGUAGE_STYLER_CTOR(TQorFMXMemoWebStyler)
IW_LANGUAGE_STYLER_CTOR(TQorFMXMemoJavaScriptStyler)
IW_LANGUAGE_STYLER_CTOR(TQorFMXMemoXMLStyler)
IW_LANGUAGE_STYLER_CTOR(TQorFMXMemoSQLStyler)
IW_LANGUAGE_STYLER_CTOR(TQorFMXMemoCSharpStyler)
IW_LANGUAGE_STYLER_CTOR(TQorFMXMemoCPPStyler)
