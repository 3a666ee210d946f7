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

#pragma pack(push, 1)

// One game server of the login server's list (message 2/103), 68 bytes.
struct tagGameServer {
  uint16_t wSortID;      // not used by the client
  uint16_t wKindID;      // game kind (370 for this game)
  uint16_t wServerID;
  uint16_t wStationID;   // not used by the client
  uint16_t wServerPort;
  uint16_t wReserved;    // alignment
  uint32_t dwServerAddr;  // IPv4, network byte order
  uint32_t dwOnLineCount;
  uint32_t dwMaxCount;
  uint8_t cbReserved[44];
};

#pragma pack(pop)

static_assert(sizeof(tagGameServer) == 68, "a server-list entry is 68 bytes");

// Bytes of one packet buffer: the largest packet, a first packet's key and the cipher padding.
constexpr uint16_t SOCKET_SEND_BUFFER = 8192;
// One socket read.
constexpr int SOCKET_READ_SIZE = 4096;
// The reassembly buffer of received bytes.
constexpr uint32_t SOCKET_RECV_BUFFER = 81920;

constexpr uint16_t GAME_KIND_ID = 370;
