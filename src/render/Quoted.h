#pragma once

#include <string>
#include <string_view>

namespace tilvera {

// A user's text in a message: between single quotes and not escaped, so that
// it reads as it was typed.
inline std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

}  // namespace tilvera
