/*
 * Resets the shared table record, presets it for the view and turns server chairs into view
 * chairs.
 */
#include "table/SceneData.h"

#include <cstring>

void initSceneData(SceneData* data) {
  if (!data) return;
  std::memset(data, 0, sizeof(*data));
  data->m_WSelfChairID = kNoChair;
  data->m_ByteCallScore = 110;
  data->m_ByteBankerScore = 80;
}

void prepareSceneDataForView(SceneData* data) {
  if (!data) return;
  data->m_iLastTurnWinner = -1;
  data->m_byteNtFlower = 0x30;
}

uint16_t viewChairOf(unsigned serverChair, unsigned ownChair) {
  if (serverChair > 2 || ownChair > 2) return kNoChair;
  // Adding 3 undoes the unsigned wrap: server 0, own 2 gives 1.
  return static_cast<uint16_t>((serverChair - ownChair + 3) % 3);
}
