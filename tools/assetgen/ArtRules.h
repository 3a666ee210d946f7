// What the placeholder art of a manifest entry shows, decided from its name and attributes.
#pragma once
#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Texture.h"

namespace zvart {

// The family of a name: what comes before its first '_' (or the whole name).
inline std::string family(const std::string& name) {
  size_t u = name.find('_');
  std::string f = name.substr(0, u == std::string::npos ? name.find('.') : u);
  return f.empty() ? name : f;
}
inline std::string stem(const std::string& name) {
  std::string s = name;
  size_t slash = s.rfind('/');
  if (slash != std::string::npos) s = s.substr(slash + 1);
  size_t dot = s.rfind('.');
  return dot == std::string::npos ? s : s.substr(0, dot);
}

inline std::vector<std::string> tokens(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string t;
  while (std::getline(ss, t, '_'))
    if (!t.empty()) out.push_back(t);
  return out;
}

inline std::string stripDigits(std::string t) {
  while (!t.empty() && std::isdigit(static_cast<unsigned char>(t.back()))) t.pop_back();
  return t;
}

inline std::string lower(std::string t) {
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// A card byte's picture number: 0 the back, suits 0x00..0x30 with rank codes 1..13, jokers 78, 79.
inline bool cardByte(const std::string& name, int& byte) {
  if (name.rfind("poker_", 0) != 0 || name.size() < 11 || name.compare(name.size() - 4, 4, ".png") != 0) return false;
  std::string num = name.substr(6, name.size() - 10);
  if (num.empty() || num.size() > 3 || !std::all_of(num.begin(), num.end(), ::isdigit)) return false;
  if (num.size() > 1 && num[0] == '0') return false;
  byte = std::stoi(num);
  int suit = byte >> 4, rank = byte & 0x0F;
  return byte == 0 || byte == 0x4E || byte == 0x4F || (suit <= 3 && rank >= 1 && rank <= 13);
}

// A button's label from its name ("lm_okBtn.png" -> "ok", "UIMessageBox_btn_know.png" -> "know",
// "match_no0.png" -> "no"); "x" for close buttons; empty for a name that is no button.
inline std::string buttonLabel(const std::string& name) {
  std::vector<std::string> t = tokens(stem(name));
  for (size_t i = 0; i < t.size(); ++i) {
    std::string lo = lower(stripDigits(t[i]));
    if (lo == "btn") {
      std::string rest;
      for (size_t j = i + 1; j < t.size(); ++j) rest += (rest.empty() ? "" : " ") + stripDigits(t[j]);
      if (!rest.empty()) return rest;
      if (i == 0) return "btn";
      std::string prev = t[i - 1];
      if (prev.rfind("UI", 0) == 0 && prev.size() > 2) prev = prev.substr(2);
      return lower(prev);
    }
    if (lo.size() > 3 && lo.compare(lo.size() - 3, 3, "btn") == 0) return stripDigits(t[i]).substr(0, lo.size() - 3);
  }
  if (t.empty()) return "";
  std::string last = lower(stripDigits(t.back()));
  if (last == "guanb" || last == "guanbi" || last == "close") return "x";
  static const char* kWords[] = {"yes", "no", "ok", "cancel", "sure", "confirm"};
  for (const char* w : kWords)
    if (last == w) return last;
  return "";
}

// Panels and backgrounds: a word of the name says so ("UIMessageBox_9_bg.png", "tb_jfsdlg.png").
inline bool isPanel(const std::string& name) {
  static const char* kWords[] = {"9", "panel", "kuang", "tsk", "frame", "bottom", "module", "di"};
  static const char* kEnds[] = {"bg", "back", "dlg"};
  for (auto& t : tokens(stem(name))) {
    std::string lo = lower(t);
    for (const char* w : kWords)
      if (lo == w) return true;
    for (const char* w : kEnds)
      if (lo.size() >= std::string(w).size() &&
          lo.compare(lo.size() - std::string(w).size(), std::string::npos, w) == 0)
        return true;
  }
  return false;
}

// A suit picture ("hs_heitao.png"): the suit's high nibble 0 diamonds, 1 clubs, 2 hearts,
// 3 spades; -1 for another name.
inline int suitOf(const std::string& name) {
  static const char* kSuits[] = {"fangkuai", "meihua", "hongtao", "heitao"};
  for (auto& t : tokens(stem(name)))
    for (int i = 0; i < 4; ++i)
      if (lower(t) == kSuits[i]) return i;
  return -1;
}

// What an icon says: the words of its name past the family, without the generic ones.
inline std::string iconWords(const std::string& name) {
  static const std::set<std::string> kGeneric = {"icon", "img", "ui", "png", "pic", "image"};
  std::vector<std::string> t = tokens(stem(name));
  std::string out;
  for (size_t i = t.size() > 1 ? 1 : 0; i < t.size(); ++i)
    if (!kGeneric.count(lower(t[i]))) out += (out.empty() ? "" : " ") + t[i];
  return out.empty() ? t.empty() ? std::string() : t[0] : out;
}

enum class Art { Card, Suit, Atlas, Caption, Button, Line, Panel, Icon };

// The kind of picture; byte is set for a card (the suit's nibble for a suit), label for a button.
inline Art artOf(const zge::ManifestEntry& e, int& byte, std::string& label) {
  if (cardByte(e.name, byte)) return Art::Card;
  if ((byte = suitOf(e.name)) >= 0) return Art::Suit;
  if (e.cellWidth > 0) return Art::Atlas;
  if (!e.text.empty()) return Art::Caption;
  label = e.label.empty() ? buttonLabel(e.name) : e.label;
  if (!label.empty()) return Art::Button;
  if (std::min(e.width, e.height) <= 6) return Art::Line;
  return isPanel(e.name) ? Art::Panel : Art::Icon;
}

}  // namespace zvart
