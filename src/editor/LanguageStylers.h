// The language styler classes. They differ only in the defaults their
// constructors fill in (see StylerTables.cpp) and each carries a version.
#pragma once

#include "CustomStyler.h"

#define IW_LANGUAGE_STYLER(ClassName)                          \
  class ClassName : public TQorFMXMemoCustomStyler {           \
   public:                                                     \
    explicit ClassName(QObject* AOwner = nullptr);             \
    const QString& Version() const { return FVersion; }        \
                                                               \
   private:                                                    \
    QString FVersion;                                          \
  };

IW_LANGUAGE_STYLER(TQorFMXMemoPascalStyler)
IW_LANGUAGE_STYLER(TQorFMXMemoCSSStyler)
IW_LANGUAGE_STYLER(TQorFMXMemoBasicStyler)
IW_LANGUAGE_STYLER(TQorFMXMemoWebStyler)
IW_LANGUAGE_STYLER(TQorFMXMemoJavaScriptStyler)
IW_LANGUAGE_STYLER(TQorFMXMemoXMLStyler)
IW_LANGUAGE_STYLER(TQorFMXMemoSQLStyler)
IW_LANGUAGE_STYLER(TQorFMXMemoCSharpStyler)
IW_LANGUAGE_STYLER(TQorFMXMemoCPPStyler)

#undef IW_LANGUAGE_STYLER
