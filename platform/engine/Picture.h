// Pictures of scenes: a software renderer (cairo) that draws a node tree at the design
// resolution. Sprites, nine-slice sprites, atlas labels and progress timers show the pixels of
// their packaged PNG pictures (the region of their frame, flipped, tinted by the node's colour);
// a picture the asset folder does not hold (or a JPEG, or one above 4096 pixels a side) is a
// box of its frame's size in a colour derived from the frame name, with the name written small
// inside. Labels show their text in a CJK font; colour layers, draw nodes and clipping are drawn
// as they are. Position, anchor, scale, rotation, z-order, visibility, opacity and colour are
// honoured; a node scaled to nothing shows nothing, nor do its children.
#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/Geometry.h"

namespace zge {

class Node;

class Picture {
 public:
  // The running scene at the design resolution; false (with a log line) when there is no scene
  // or the file cannot be written.
  static bool writePng(const std::string& path);
  static bool writeNodePng(Node* root, const std::string& path, const Size& size);
  // Renders into 32-bit ARGB pixels (row-major, y down as in the file); false without cairo.
  static bool render(Node* root, const Size& size, std::string& argbPixels, int& stride);
  // The box colour of a frame or file name.
  static Color3B colorForName(const std::string& name);
  // The font file used for text (empty when none was found).
  static std::string fontFile();
  static bool available();
  // Writes one picture of each scene the director shows, when it is first drawn, into dir as
  // "NN-<scene name or kind>.png" (installs the director's draw hook). Returns false when the
  // folder cannot be made.
  static bool startShots(const std::string& dir);
  static int shotsWritten();
};

}  // namespace zge
