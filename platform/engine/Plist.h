// A property-list (XML) reader for sprite sheets and particle files.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zge {

struct PlistValue {
  enum class Type { None, String, Number, Bool, Dict, Array, Data };
  Type type = Type::None;
  std::string text;  // String and Data (base64 as written)
  double number = 0;
  bool boolean = false;
  std::map<std::string, PlistValue> dict;
  std::vector<PlistValue> array;

  const PlistValue* get(const std::string& key) const;
  std::string str(const std::string& key, const std::string& def = "") const;
  double num(const std::string& key, double def = 0) const;  // numbers, and strings that hold one
  bool flag(const std::string& key, bool def = false) const;
};

// Parses plist XML; false (with a log line) when it is not one. Nesting is bounded.
bool parsePlist(const std::string& xml, PlistValue& out);

// "{a,b}" and "{{a,b},{c,d}}" as written by sheet packers; false when malformed.
bool parsePlistPoint(const std::string& s, float& a, float& b);
bool parsePlistRect(const std::string& s, float& x, float& y, float& w, float& h);

}  // namespace zge
