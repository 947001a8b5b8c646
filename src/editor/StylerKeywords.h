// Keyword lists of the language stylers.
#pragma once

#include <QStringList>

const QStringList& PascalKeyWords();       // Pascal class default (94)
const QStringList& PascalExtraKeyWords();  // appended by the configured Pascal styler (19)
const QStringList& BasicKeyWords();        // 101
const QStringList& ScriptKeyWords();       // Web and JavaScript script words (24)
const QStringList& HtmlKeyWords();         // Web tags (48)
const QStringList& XmlKeyWords();          // 22
const QStringList& SqlKeyWords();          // 51
const QStringList& CSharpKeyWords();       // 82
const QStringList& CppKeyWords();          // configured C++ styler (146)
const QStringList& JavaKeyWords();         // configured Java styler (46)
