#pragma once
// The values a data folder is made from, checked before anything is made: each refusal names
// the value (control characters and bytes that are no UTF-8 shown escaped) and the reason.
#include <optional>
#include <string>
#include <string_view>

namespace mkdata {

// `value` in single quotes, a control character or a byte that is no UTF-8 shown as \n, \t
// or \xHH, so that a message stays on one line and shows what was given.
std::string shown(std::string_view value);

bool isUtf8(std::string_view text);

// Raises unless `name` can name an account: not empty, UTF-8, without control characters or
// blanks (a name is typed at the login, where none of them can be told apart).
void checkAccountName(const std::string& name);

// Why `password` cannot be an account's password (empty, or not UTF-8); nullopt when it can.
std::optional<std::string> passwordFault(std::string_view password);

// Raises unless `name`, the value of `option`, names a file inside the data folder: not
// empty, no "/" (no folder of its own) and neither "." nor "..".
void checkFileName(const std::string& option, const std::string& name);

// Raises unless `value`, the value of `option`, holds something other than blanks.
void checkNotBlank(const std::string& option, const std::string& value);

}  // namespace mkdata
