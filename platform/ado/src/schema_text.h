#pragma once
// Internal: the text of data/schema.sql (SQLite's dialect), built into the layer.
#include <string_view>

namespace ado::detail {

std::string_view schemaText();

}  // namespace ado::detail
