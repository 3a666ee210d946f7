// A reference-counted text, the object handed with notifications that carry a string (a URL, a
// share text).
#pragma once
#include <string>

#include "platform/engine/Ref.h"

namespace zge {

class String : public Ref {
 public:
  explicit String(std::string s = std::string()) : m_text(std::move(s)) {}
  // Autoreleased.
  static String* create(const std::string& s) {
    auto* o = new String(s);
    o->autorelease();
    return o;
  }
  const char* getCString() const { return m_text.c_str(); }
  const std::string& str() const { return m_text; }

 private:
  std::string m_text;
};

}  // namespace zge
