/*
 * Turns property-list XML into a tree of PlistValue nodes, offers typed lookups on it, and parses
 * number strings written with braces and commas. parsePlist has tinyxml2 build a document, picks
 * the top element and hands it to readValue, which recurses through dicts and arrays. That
 * document is local to the call, so the tree holds its own copies of the text. The typed lookups
 * return the caller's default instead of reporting an error.
 */
#include "platform/engine/Plist.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

#include "platform/engine/Log.h"

namespace zge {

// The result points into this node's own map, so it must not outlive the tree. A non-dict and an
// absent key both give null.
const PlistValue* PlistValue::get(const std::string& key) const {
  if (type != Type::Dict) return nullptr;
  auto it = dict.find(key);
  return it == dict.end() ? nullptr : &it->second;
}

std::string PlistValue::str(const std::string& key, const std::string& def) const {
  const PlistValue* v = get(key);
  if (!v) return def;
  if (v->type == Type::String || v->type == Type::Data) return v->text;
  return def;
}

double PlistValue::num(const std::string& key, double def) const {
  const PlistValue* v = get(key);
  if (!v) return def;
  if (v->type == Type::Number) return v->number;
  if (v->type == Type::Bool) return v->boolean ? 1 : 0;
  if (v->type == Type::String) {
    char* end = nullptr;
    double d = std::strtod(v->text.c_str(), &end);
    // Needs only a leading number: "12px" gives 12, while "px" leaves end at the start and yields
    // def.
    if (end && end != v->text.c_str()) return d;
  }
  return def;
}

bool PlistValue::flag(const std::string& key, bool def) const {
  const PlistValue* v = get(key);
  if (!v) return def;
  if (v->type == Type::Bool) return v->boolean;
  if (v->type == Type::Number) return v->number != 0;
  return def;
}

namespace {
constexpr int kMaxDepth = 32;

bool readValue(const tinyxml2::XMLElement* e, PlistValue& out, int depth) {
  // The top element is depth 0, so depth 32 is still read and 33 fails the whole parse; this
  // bounds the recursion.
  if (depth > kMaxDepth) return false;
  const char* name = e->Name();
  const char* text = e->GetText();
  if (!std::strcmp(name, "dict")) {
    out.type = PlistValue::Type::Dict;
    for (auto* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
      if (std::strcmp(k->Name(), "key") != 0) continue;
      auto* v = k->NextSiblingElement();
      if (!v) break;
      PlistValue pv;
      if (!readValue(v, pv, depth + 1)) return false;
      // A repeated key keeps its last value, and an empty key element is stored under "".
      out.dict[k->GetText() ? k->GetText() : ""] = std::move(pv);
      // Moves onto the value so that the loop's own step reaches the next key.
      k = v;
    }
  } else if (!std::strcmp(name, "array")) {
    out.type = PlistValue::Type::Array;
    for (auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
      PlistValue pv;
      if (!readValue(c, pv, depth + 1)) return false;
      out.array.push_back(std::move(pv));
    }
  } else if (!std::strcmp(name, "string")) {
    out.type = PlistValue::Type::String;
    out.text = text ? text : "";
  } else if (!std::strcmp(name, "data")) {
    out.type = PlistValue::Type::Data;
    out.text = text ? text : "";
  } else if (!std::strcmp(name, "integer") || !std::strcmp(name, "real")) {
    out.type = PlistValue::Type::Number;
    out.number = text ? std::strtod(text, nullptr) : 0;
  } else if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
    out.type = PlistValue::Type::Bool;
    out.boolean = name[0] == 't';
  } else {
    // An unknown tag still succeeds as None, so later array items keep their indices.
    out.type = PlistValue::Type::None;
  }
  return true;
}
}  // namespace

bool parsePlist(const std::string& xml, PlistValue& out) {
  out = PlistValue();
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    log("plist: not XML");
    return false;
  }
  const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
  // A bare dict root without the plist wrapper is accepted too.
  const tinyxml2::XMLElement* top = root ? root->FirstChildElement() : doc.FirstChildElement("dict");
  if (!top) {
    log("plist: no content");
    return false;
  }
  if (!readValue(top, out, 0)) {
    log("plist: nested too deep");
    // Drops the partly filled tree, so a failed parse leaves a None value.
    out = PlistValue();
    return false;
  }
  return true;
}

namespace {
// Reads the numbers of "{a,b}" or "{{a,b},{c,d}}" in order.
int readNumbers(const std::string& s, float* out, int max) {
  int n = 0;
  const char* p = s.c_str();
  while (*p && n < max) {
    while (*p == '{' || *p == '}' || *p == ',' || *p == ' ') ++p;
    if (!*p) break;
    char* end = nullptr;
    double d = std::strtod(p, &end);
    // No number here, as in "{3,x}": -1 can never match the count a caller expects, and its
    // outputs stay untouched.
    if (end == p) return -1;
    out[n++] = static_cast<float>(d);
    p = end;
  }
  return n;
}
}  // namespace

bool parsePlistPoint(const std::string& s, float& a, float& b) {
  float v[2];
  if (readNumbers(s, v, 2) != 2) return false;
  a = v[0];
  b = v[1];
  return true;
}

bool parsePlistRect(const std::string& s, float& x, float& y, float& w, float& h) {
  float v[4];
  if (readNumbers(s, v, 4) != 4) return false;
  x = v[0];
  y = v[1];
  w = v[2];
  h = v[3];
  return true;
}

}  // namespace zge
