// Bytes cross the page's bridge as base64 text (JSON carries text only).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zir::shell {

// The bytes of standard base64 text (RFC 4648 alphabet, padded to a multiple
// of four characters, no line breaks or spaces); none for any other text, so
// that a damaged transfer is refused rather than written.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace zir::shell
