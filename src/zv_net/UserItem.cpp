/*
 * Applies room messages to one user's record: the constructor and setUserDate replace the record
 * whole, the other setters overwrite just their own fields. Score, gold and status updates ignore
 * a null pointer and leave the record as it was.
 */
#include "zv_net/UserItem.h"

#include <cstring>

CUserItem::CUserItem(const tagUserData& data) : m_data(data) {}

int32_t CUserItem::getUserPlayCount() {
  // Summed in 64 bits so a hostile counter cannot overflow the sum.
  int64_t sum = 0;
  // Adds the first four of the five results; the fifth is left out of the count.
  for (int i = 0; i < 4; ++i) sum += m_data.lResults[i];
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(sum);
}

void CUserItem::setUserScore(const tagUserScore* score) {
  if (!score) return;
  m_data.wSort = score->wSort;
  m_data.lGold = score->lGold;
  m_data.lCoupons = score->lCoupons;
  std::memcpy(m_data.lResults, score->lResults, sizeof(m_data.lResults));
}

void CUserItem::setUserGold(const tagUserGold* gold) {
  if (!gold) return;
  m_data.lGold = gold->lGold;
  m_data.lCoupons = gold->lCoupons;
}

void CUserItem::setUserStatus(const tagUserStatus* status) {
  if (!status) return;
  m_data.wTableID = status->wTableID;
  m_data.wChairID = status->wChairID;
  m_data.cbUserStatus = status->cbUserStatus;
}

void CUserItem::setUserSort(unsigned sort, EN_MatchStatus) { m_data.wSort = static_cast<uint16_t>(sort); }

void CUserItem::setUserMatchScore(unsigned score) { m_data.lMatchScore = static_cast<int32_t>(score); }

void CUserItem::setUserDate(const tagUserData& data) { m_data = data; }

void CUserItem::cleanData() {
  std::memset(&m_data, 0, sizeof(m_data));
  // Zero is not the "no seat" marker, so both seat fields are set again after the wipe.
  m_data.wTableID = INVALID_TABLE;
  m_data.wChairID = INVALID_CHAIR;
}
