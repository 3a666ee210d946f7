// Wrong shapes of the draw and claim routes ("/gameyw/getgiftbyuid1.asp", "/gameyw/updategift.asp"),
// the replies a client must survive. The routes themselves live with the account routes.
#pragma once
#include <optional>
#include <string>

#include "tools/standin/WebServer.h"

namespace zvstandin::webroutes {

enum class DrawShape {
  Normal,        // one flag-1 card, card8
  NoPrize,       // every flag "0"
  TwoPrizes,     // card1 also carries flag "1" (its id is no winner at the claim)
  PrizeNotLast,  // the prize dealt as card3, card8 a decoy
  PriceMinus1,   // the gold draw's "giftscore" is "-1"
};
enum class ClaimShape {
  Normal,
  StatsError,  // an error text in "stats", nothing claimed
  NoScore,     // the claim is made, "score" left out of the answer
};
bool drawShapeFromName(const std::string& name, DrawShape& shape);
bool claimShapeFromName(const std::string& name, ClaimShape& shape);
// Process-wide: every server answers with them from now on.
void setDrawShape(DrawShape shape);
void setClaimShape(ClaimShape shape);

// Spoils a dealt draw reply (type 1..3) as the shape asks, and adds the list lines every deal
// carries (one with a percent sign, which the client must show as it is).
void shapeDrawReply(Json::Value& root, int type);
// The claim's answer when the shape refuses before the route runs, else nothing.
std::optional<WebServer::Reply> claimRefusal();
// Spoils a claim answer that was made.
void shapeClaimAnswer(Json::Value& root);

}  // namespace zvstandin::webroutes
