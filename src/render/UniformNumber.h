#pragma once

#include <string>
#include <string_view>

namespace tilvera {

// Judges the text of one uniforms line, already stripped of blanks and not
// empty: a decimal without a sign whose nearest float lies in [0, 1). Sets
// `value` to that float and returns an empty string when the text is such a
// number; otherwise returns the fault, beginning with the text in quotes.
std::string checkUniform(std::string_view text, float& value);

}  // namespace tilvera
