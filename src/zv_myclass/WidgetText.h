// Text helpers of the widgets: cutting UTF-8 at a character boundary and GB2312 to UTF-8.
#pragma once
#include <cstddef>
#include <string>

namespace widgettext {

// The longest prefix of at most maxBytes bytes that does not end inside a UTF-8 character.
std::string utf8Prefix(const std::string& text, size_t maxBytes);
// Copies that prefix into buf (size bytes, so at most size - 1 kept), zero-filling the rest.
void copyUtf8(char* buf, size_t size, const std::string& text);
// GB2312 to UTF-8, up to the first byte that does not convert.
std::string gbToUtf8(const std::string& gb);

}  // namespace widgettext
