// The fuzz seeds of the draws' readers, replayed with the fuzz target's checks, and every
// truncation of them: a bad reply never makes a draw and never invents a balance.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/GlobalUserData.h"
#include "rewards/DrawReplyReader.h"

namespace {

std::vector<std::string> seeds() {
  std::string dir = __FILE__;
  dir = dir.substr(0, dir.rfind('/')) + "/../../fuzz/corpus/draws/";
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream f(dir + e->d_name, std::ios::binary);
      std::stringstream s;
      s << f.rdbuf();
      out.push_back(s.str());
    }
    closedir(d);
  }
  return out;
}

void check(const std::string& bytes) {
  for (int type = 1; type <= 3; ++type) {
    drawreply::DrawReply r = drawreply::readDrawReplyBytes(bytes, type);
    if (!r.parsed) EXPECT_EQ(r.prizeCount(), 0);
    if (drawreply::goldDrawRefusal(r).empty()) {
      EXPECT_EQ(r.prizeCount(), 1);
      ASSERT_TRUE(r.giftScore);
      EXPECT_GE(*r.giftScore, 0);
    }
  }
  drawreply::ClaimAnswer a = drawreply::readClaimAnswerBytes(bytes);
  tagGlobalUserData user{};
  user.lGold = 12345;
  user.lCoupons = 678;
  drawreply::applyClaimBalances(user, a);
  if (!a.gold) EXPECT_EQ(user.lGold, 12345);
  if (!a.coupons) EXPECT_EQ(user.lCoupons, 678);
  EXPECT_GE(user.lGold, 0);
}

}  // namespace

TEST(DrawCorpus, SeedsAndTheirTruncations) {
  const std::vector<std::string> all = seeds();
  ASSERT_GE(all.size(), 5u);
  for (const std::string& s : all)
    for (size_t n = 0; n <= s.size(); ++n) check(s.substr(0, n));
}
