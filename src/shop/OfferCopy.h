// What an offer dialog keeps of a 4/458 record, and the rules every buy button follows.
#pragma once
#include <cstdint>
#include <string>

struct tagGetCZinfoResultObj;

class OfferCopy {
 public:
  // Room for a two-character code and the whole first text, as the record lays them out.
  static constexpr size_t kProductTextMax = 2 + 127;

  static OfferCopy of(const tagGetCZinfoResultObj& record);

  // The code; after a two-character code also the first text (the two lie back to back in the
  // record). Bounded to kProductTextMax bytes, never cut inside a UTF-8 character.
  static std::string productText(const char* code, size_t codeSize, const char* firstText, size_t textSize);
  std::string productText() const;

  // Whole yuan of at least 1: the payment bridge raises anything less to 1 yuan, which would
  // charge more than the offer says, so such an offer is neither opened nor paid (logged).
  static bool payableYuan(int32_t yuan, const char* who);

  int32_t price = 0;  // whole yuan (fen for the quick recharge)
  char code[3] = {};
  std::string firstText, secondText;
  int32_t gold = 0, bonusGold = 0, coupons = 0;
};
