// Parse error exception; see ParserException.h.
#include "pascal/ParserException.h"

#include "platform/TextFile.h"

namespace iw {

EParserException::EParserException(std::int32_t ALine, std::int32_t ACol,
                                   const std::u16string& AMessage)
    : std::runtime_error(Utf16ToUtf8(AMessage)), FLine(ALine), FCol(ACol), FMessage(AMessage) {}

}  // namespace iw
