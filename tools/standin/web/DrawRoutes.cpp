/*
 * Keeps two process-wide selectors, one for draw replies and one for claim answers, and bends JSON
 * replies to match them. Names are turned into shapes by a shared table lookup, the setters store
 * them, and the shaping functions load the current value on each call, so a change applies from
 * the next reply on. A claim meets its selector twice: claimRefusal() can answer in place of the
 * route, and shapeClaimAnswer() edits an answer already made.
 */
#include "tools/standin/web/DrawRoutes.h"

#include <json/json.h>

#include <atomic>

namespace zvstandin::webroutes {

namespace {
std::atomic<int> g_draw{static_cast<int>(DrawShape::Normal)};
std::atomic<int> g_claim{static_cast<int>(ClaimShape::Normal)};

// The match is exact and case-sensitive. An unknown name returns false and leaves out untouched,
// so the caller keeps its earlier shape.
template <typename E, size_t N>
bool fromName(const std::pair<const char*, E> (&names)[N], const std::string& name, E& out) {
  for (const auto& n : names)
    if (name == n.first) {
      out = n.second;
      return true;
    }
  return false;
}
}  // namespace

bool drawShapeFromName(const std::string& name, DrawShape& shape) {
  static const std::pair<const char*, DrawShape> names[] = {{"normal", DrawShape::Normal},
                                                            {"no-prize", DrawShape::NoPrize},
                                                            {"two-prizes", DrawShape::TwoPrizes},
                                                            {"prize-not-last", DrawShape::PrizeNotLast},
                                                            {"price-minus-1", DrawShape::PriceMinus1}};
  return fromName(names, name, shape);
}

bool claimShapeFromName(const std::string& name, ClaimShape& shape) {
  static const std::pair<const char*, ClaimShape> names[] = {
      {"normal", ClaimShape::Normal}, {"stats-error", ClaimShape::StatsError}, {"no-score", ClaimShape::NoScore}};
  return fromName(names, name, shape);
}

void setDrawShape(DrawShape shape) { g_draw = static_cast<int>(shape); }
void setClaimShape(ClaimShape shape) { g_claim = static_cast<int>(shape); }

void shapeDrawReply(Json::Value& root, int type) {
  // A reply without card8 is not treated as a deal and passes through unchanged, list lines
  // included.
  if (!root.isObject() || !root.isMember("card8")) return;
  root["list2"]["info3"] = "玩家阿福抽中100%大奖";
  root["list1"]["info2"] = "<font color='ff0000'>50%</font>的玩家抽中了金币";
  switch (static_cast<DrawShape>(g_draw.load())) {
    case DrawShape::Normal:
      break;
    case DrawShape::NoPrize:
      for (int k = 1; k <= 8; ++k) root["card" + std::to_string(k)]["flag"] = "0";
      break;
    case DrawShape::TwoPrizes:
      root["card1"]["flag"] = "1";
      break;
    case DrawShape::PrizeNotLast: {
      // The swap needs this copy, because card8 is overwritten before card3 receives it.
      Json::Value prize = root["card8"];
      root["card8"] = root["card3"];
      root["card3"] = prize;
      break;
    }
    case DrawShape::PriceMinus1:
      // Types other than 3 keep their config as dealt, even under this shape.
      if (type == 3) root["config"]["giftscore"] = "-1";
      break;
  }
}

// An empty result tells the caller to run the claim route as usual.
std::optional<WebServer::Reply> claimRefusal() {
  if (static_cast<ClaimShape>(g_claim.load()) != ClaimShape::StatsError) return std::nullopt;
  Json::Value root(Json::objectValue);
  root["result"]["stats"] = "系统维护中，请稍后再试";
  return WebServer::Reply::ofJson(root);
}

void shapeClaimAnswer(Json::Value& root) {
  if (static_cast<ClaimShape>(g_claim.load()) == ClaimShape::NoScore && root.isObject() && root["result"].isObject())
    root["result"].removeMember("score");
}

}  // namespace zvstandin::webroutes
