// Parameter-hint settings.
#include "HintParameter.h"

// Each field is copied by plain assignment, so assigning an object to itself changes nothing.
void THintParameter::Assign(const THintParameter& ASource) {
  TextColor = ASource.TextColor;
  BkColor = ASource.BkColor;
  HintCharStart = ASource.HintCharStart;
  HintCharEnd = ASource.HintCharEnd;
  HintCharDelimiter = ASource.HintCharDelimiter;
  HintCharWriteDelimiter = ASource.HintCharWriteDelimiter;
  HintClassDelimiter = ASource.HintClassDelimiter;
}
