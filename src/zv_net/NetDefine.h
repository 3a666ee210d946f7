// Wire records shared by every connection (little-endian, packed).
#pragma once
#include <cstdint>

#pragma pack(push, 1)

struct PacketInfo {
  uint8_t cbVersion;    // always SOCKET_VER
  uint8_t cbCheckCode;
  uint16_t wPacketSize;  // head included
};

struct CMD_Command {
  uint16_t wMainCmdID;
  uint16_t wSubCmdID;
};

struct CMD_Head {
  PacketInfo CmdInfo;
  CMD_Command CommandInfo;
};

struct tagDataDescribe {
  uint16_t wDataSize;
  uint16_t wDataDescribe;
};

#pragma pack(pop)

static_assert(sizeof(CMD_Head) == 8, "packet head is 8 bytes");

constexpr uint8_t SOCKET_VER = 0x66;
constexpr uint16_t SOCKET_PACKET = 8176;                        // largest body
constexpr uint16_t SOCKET_BUFFER = SOCKET_PACKET + sizeof(CMD_Head);  // largest packet
