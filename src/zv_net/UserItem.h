// One user of the game-server room.
#pragma once
#include <cstdint>

enum tagUserStatusValue : uint8_t {
  US_NULL = 0,
  US_FREE = 1,
  US_SIT = 2,
  US_READY = 3,
  US_LOOKON = 4,
  US_PLAY = 5,
  US_OFFLINE = 6,
  US_AGAIN_GAME = 7,
  US_LEFT = 8,
};

// The largest 16-bit value marks "no table" and "no chair", which leaves 0 free as an ordinary
// number.
constexpr uint16_t INVALID_TABLE = 0xFFFF;
constexpr uint16_t INVALID_CHAIR = 0xFFFF;

#pragma pack(push, 1)

// 256 bytes, laid out as the room keeps it.
struct tagUserData {
  uint16_t wFaceID;          // 0
  // With packing at 1 the compiler adds no gaps, so the pad bytes are what keep the next fields at
  // their noted offsets, here dwUserID at 4.
  uint8_t pad0[2];
  uint32_t dwUserID;         // 4
  uint32_t dwValue8;         // 8
  uint32_t dwValue12;        // 12
  uint32_t dwValue16;        // 16
  uint32_t dwValue20;        // 20
  char szAccount[32];        // 24
  char szNickName[32];       // 56
  char szText88[32];         // 88
  char szText120[32];        // 120
  char szText152[7];         // 152
  // Starts at the odd offset 159 (152 + 7) and its 41 bytes end at 200, where the next 32-bit
  // field begins.
  char szLocation[41];       // 159
  uint32_t dwValue200;       // 200
  uint32_t dwValue204;       // 204
  uint8_t cbGender;          // 208
  uint8_t cbValue209;        // 209
  uint8_t cbValue210;        // 210
  uint8_t pad1;
  uint32_t dwValue212;       // 212
  int32_t lGold;             // 216
  // Five values of 4 bytes fill 220 to 239. The array must match the one in tagUserScore, since
  // setUserScore copies it with a single memcpy of this size.
  int32_t lResults[5];       // 220
  int32_t lCoupons;          // 240
  int32_t lMatchScore;       // 244
  uint16_t wSort;            // 248
  uint16_t wTableID;         // 250
  uint16_t wChairID;         // 252
  uint8_t cbUserStatus;      // 254
  uint8_t pad2;
};

// 40 bytes, wire and memory.
struct tagUserScore {
  uint16_t wSort;
  uint8_t pad[2];
  int32_t lGold;
  int32_t lCoupons;
  // setUserScore does not read this field or lUnused2; they hold the later fields in place and
  // bring the record to 40 bytes.
  int32_t lUnused;
  int32_t lResults[5];
  int32_t lUnused2;
};

// As built from 2/101.
struct tagUserStatus {
  uint16_t wUnused;
  uint16_t wTableID;
  uint16_t wChairID;
  uint8_t cbUserStatus;
};

// No message carries it; kept for the interface.
struct tagUserGold {
  int32_t lGold;
  int32_t lCoupons;
};

#pragma pack(pop)

// A field added or resized without adjusting the padding stops the build here.
static_assert(sizeof(tagUserData) == 256, "room user record is 256 bytes");
static_assert(sizeof(tagUserScore) == 40, "score record is 40 bytes");

enum EN_MatchStatus : int32_t { MS_NULL = 0 };

// The setters take plain unsigned values, while the record stores chair, table and sort in 16
// bits.
class IUserItem {
 public:
  virtual uint32_t getUserID() = 0;
  virtual uint16_t getFaceID() = 0;
  virtual const char* getUserName() = 0;
  virtual int32_t getUserPlayCount() = 0;
  // Points into the item itself, so writes through it change the user at once, and it is valid
  // only as long as the item lives.
  virtual tagUserData* getUserData() = 0;
  virtual uint16_t getChairID() = 0;
  virtual void setChairID(unsigned chair) = 0;
  virtual uint16_t getTableID() = 0;
  virtual void setTableID(unsigned table) = 0;
  virtual void setUserScore(const tagUserScore* score) = 0;
  virtual void setUserGold(const tagUserGold* gold) = 0;
  virtual void setUserStatus(const tagUserStatus* status) = 0;
  virtual void setUserSort(unsigned sort, EN_MatchStatus status) = 0;
  virtual void setUserMatchScore(unsigned score) = 0;
  virtual ~IUserItem() = default;
};

// Holds its own copy of the record, so the tagUserData passed in may go away afterwards.
class CUserItem : public IUserItem {
 public:
  explicit CUserItem(const tagUserData& data);
  ~CUserItem() override = default;

  uint32_t getUserID() override { return m_data.dwUserID; }
  uint16_t getFaceID() override { return m_data.wFaceID; }
  // Returns the account text; the nickname has its own getter, getNickName, which is not part of
  // the interface.
  const char* getUserName() override { return m_data.szAccount; }
  int32_t getUserPlayCount() override;
  tagUserData* getUserData() override { return &m_data; }
  uint16_t getChairID() override { return m_data.wChairID; }
  // Keeps the low 16 bits: 65535 becomes INVALID_CHAIR and 65536 becomes 0.
  void setChairID(unsigned chair) override { m_data.wChairID = static_cast<uint16_t>(chair); }
  uint16_t getTableID() override { return m_data.wTableID; }
  void setTableID(unsigned table) override { m_data.wTableID = static_cast<uint16_t>(table); }
  void setUserScore(const tagUserScore* score) override;
  void setUserGold(const tagUserGold* gold) override;
  void setUserStatus(const tagUserStatus* status) override;
  void setUserSort(unsigned sort, EN_MatchStatus status) override;
  void setUserMatchScore(unsigned score) override;

  bool IsActive() const { return m_active != 0; }
  const char* getNickName() const { return m_data.szNickName; }
  void setUserDate(const tagUserData& data);
  void cleanData();

 private:
  tagUserData m_data;
  // Lies outside m_data, so neither setUserDate nor cleanData touches it.
  uint8_t m_active = 1;
};
