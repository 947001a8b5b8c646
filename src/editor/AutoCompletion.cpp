// The editor control's completion settings.
#include "editor/AutoCompletion.h"

// Copies each completion setting from ASource field by field and leaves FOwner unchanged;
// assigning an object to itself returns at once.
void TAutoCompletion::Assign(const TAutoCompletion& ASource) {
  if (&ASource == this) return;
  FStartToken = ASource.FStartToken;
  FWidth = ASource.FWidth;
  FMaxWidth = ASource.FMaxWidth;
  FFromFirstChar = ASource.FFromFirstChar;
  FAutoWidth = ASource.FAutoWidth;
  FActive = ASource.FActive;
  FHeight = ASource.FHeight;
  FAutoCompletionCount = ASource.FAutoCompletionCount;
}
