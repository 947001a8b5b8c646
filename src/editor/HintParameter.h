// Parameter-hint settings of a styler. Stored and copied only; nothing shows hints.
#pragma once

#include "CharStyle.h"

#include <QChar>
#include <QStringList>

class THintParameter {
 public:
  // Copies the five characters and the two colours, not Parameters.
  void Assign(const THintParameter& ASource);

  TAlphaColor TextColor = TAlphaColors::Black;
  TAlphaColor BkColor = TAlphaColors::Yellow;
  QChar HintCharStart = u'(';
  QChar HintCharEnd = u')';
  QChar HintCharDelimiter = u';';
  QStringList Parameters;
  QChar HintCharWriteDelimiter = u',';
  QChar HintClassDelimiter = u'.';
};
