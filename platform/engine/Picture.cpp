#include "platform/engine/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Node.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/Transition.h"

#ifdef ZGE_HAVE_CAIRO
#include <cairo.h>
#endif

namespace zge {

Color3B Picture::colorForName(const std::string& name) {
  // FNV-1a, then a hue at fixed saturation and value so every box is mid-bright.
  uint32_t h = 2166136261u;
  // The unsigned product wraps modulo 2^32, which the hash counts on.
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  float hue = static_cast<float>(h % 360), s = 0.55f, v = 0.85f;
  // HSV to RGB: c is the span between the strongest and weakest channel, x the middle one, and m
  // is added to all three. Hue 90 gives c 0.4675, x 0.23375 and m 0.3825 in sector 1, so the
  // colour is (157, 217, 98).
  float c = v * s, x = c * (1 - std::fabs(std::fmod(hue / 60, 2.0f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  int seg = static_cast<int>(hue / 60);
  switch (seg) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  auto to8 = [m](float f) { return static_cast<uint8_t>(std::lround((f + m) * 255)); };
  return Color3B(to8(r), to8(g), to8(b));
}

// The paths are tried in order and the first that opens wins; the result is empty when none does.
std::string Picture::fontFile() {
  static const char* kFiles[] = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                 "/usr/share/fonts/opentype/noto/NotoSansCJKsc-Regular.otf",
                                 "/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc"};
  for (const char* f : kFiles)
    if (FILE* fp = std::fopen(f, "rb")) {
      std::fclose(fp);
      return f;
    }
  return {};
}

#ifdef ZGE_HAVE_CAIRO
namespace {

// A packaged picture larger than this each way is drawn as a box: decoding it would take more
// memory (64 MiB) than a picture of a scene deserves.
constexpr int kMaxImageSide = 4096;

// Read position in a file held in memory. The string is borrowed and must outlive the decoding.
struct PngReader {
  const std::string* bytes;
  size_t at;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  // at starts at 0 and grows only after this test, so it never passes the size and the subtraction
  // cannot wrap. A short read is an error, not a partial copy.
  if (length > r->bytes->size() - r->at) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes->data() + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

// The pixels of a packaged PNG, checked as the texture loader checks them; null (with a log
// line) when the file is not a picture we draw. JPEG pictures stay boxes.
cairo_surface_t* decodeFile(const std::string& path) {
  std::string bytes;
  // The limit passed is one byte above the allowed size, so a file cut off there still fails the
  // size test.
  if (!FileUtils::getInstance()->readFile(path, bytes, TextureCache::kMaxImageBytes + 1) ||
      bytes.size() > TextureCache::kMaxImageBytes) {
    log("picture not drawn, unreadable or too large: %s", path.c_str());
    return nullptr;
  }
  ImageFormat f;
  int w = 0, h = 0;
  if (!sniffImage(bytes, f, w, h)) {
    log("not a PNG or JPEG picture: %s", path.c_str());
    return nullptr;
  }
  if (f != ImageFormat::Png) return nullptr;
  if (w > kMaxImageSide || h > kMaxImageSide) {
    log("picture not drawn, %d x %d is too large: %s", w, h, path.c_str());
    return nullptr;
  }
  // cairo reads the whole stream inside the create call, so the reader and the bytes may be
  // locals.
  PngReader r{&bytes, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPng, &r);
  cairo_format_t fmt = cairo_image_surface_get_format(s);
  // The size limits were checked on the sniffed header, so the decoded picture must have that same
  // size. Only these two formats pass because cutOut() copies pixels as 32-bit words.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(s) != w ||
      cairo_image_surface_get_height(s) != h || (fmt != CAIRO_FORMAT_ARGB32 && fmt != CAIRO_FORMAT_RGB24)) {
    cairo_surface_destroy(s);
    log("picture not drawn, broken PNG: %s", path.c_str());
    return nullptr;
  }
  cairo_surface_flush(s);
  return s;
}

// Decoded pictures of one render, by file; each file is read once per picture of a scene.
class Images {
 public:
  ~Images() {
    for (auto& kv : m_files)
      if (kv.second) cairo_surface_destroy(kv.second);
  }
  // The surface stays owned by this cache, so callers must not destroy it.
  cairo_surface_t* get(const Texture2D* t) {
    if (!t || t->getFile().empty()) return nullptr;
    auto it = m_files.find(t->getFile());
    if (it != m_files.end()) return it->second;
    cairo_surface_t* s = decodeFile(t->getFile());
    // A failure is kept as null too, so a bad file is read and logged only once per render.
    m_files[t->getFile()] = s;
    return s;
  }

 private:
  std::map<std::string, cairo_surface_t*> m_files;
};

// What one render shares on its way down the tree. Pass it by reference: a copy would hold the
// same surface pointers and destroy them a second time.
struct Painter {
  cairo_t* cr;
  Size size;
  Images images;
};

bool finite(const Rect& r) {
  return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
         std::isfinite(r.size.height);
}

// A region of a picture (pixels, y down) as a picture of its own, turned upright when the
// sheet stores it rotated (a quarter turn clockwise) and multiplied by the tint. Null when the
// region lies outside the picture.
cairo_surface_t* cutOut(cairo_surface_t* img, const Rect& frame, bool rotated, const Color3B& tint) {
  // A NaN would pass through the clamps and leave the casts to int undefined.
  if (!finite(frame)) return nullptr;
  int iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
  // The frame gives the upright size, so a rotated one swaps its sides in the sheet: an upright 30
  // x 50 frame occupies 50 x 30 there.
  double fw = rotated ? frame.size.height : frame.size.width, fh = rotated ? frame.size.width : frame.size.height;
  double fx = frame.origin.x, fy = frame.origin.y;
  // Clamping happens in double, before the casts, so huge values cannot overflow an int. A region
  // partly outside is cut down: x 90 and width 20 in a picture 100 wide give 90..100. One wholly
  // outside ends with no width or height and returns null below.
  double x0d = std::clamp(std::round(fx), 0.0, static_cast<double>(iw));
  double y0d = std::clamp(std::round(fy), 0.0, static_cast<double>(ih));
  double x1d = std::clamp(std::round(fx + fw), x0d, static_cast<double>(iw));
  double y1d = std::clamp(std::round(fy + fh), y0d, static_cast<double>(ih));
  int x0 = static_cast<int>(x0d), y0 = static_cast<int>(y0d);
  int sw = static_cast<int>(x1d) - x0, sh = static_cast<int>(y1d) - y0;  // the stored region
  if (sw <= 0 || sh <= 0) return nullptr;
  int ow = rotated ? sh : sw, oh = rotated ? sw : sh;
  // The caller owns this new surface and destroys it after painting.
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ow, oh);
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out);
    return nullptr;
  }
  cairo_surface_flush(out);
  bool opaque = cairo_image_surface_get_format(img) == CAIRO_FORMAT_RGB24;
  const unsigned char* src = cairo_image_surface_get_data(img);
  int sstride = cairo_image_surface_get_stride(img);
  unsigned char* dst = cairo_image_surface_get_data(out);
  int dstride = cairo_image_surface_get_stride(out);
  bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255;
  for (int fy = 0; fy < oh; ++fy) {
    auto* row = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(fy) * dstride);
    for (int fx = 0; fx < ow; ++fx) {
      // Upright (fx, fy) is stored at (oh - 1 - fy, fx) of a region turned clockwise.
      int sx = rotated ? oh - 1 - fy : fx, sy = rotated ? fx : fy;
      uint32_t p;
      std::memcpy(&p, src + static_cast<size_t>(y0 + sy) * sstride + static_cast<size_t>(x0 + sx) * 4, 4);
      // RGB24 leaves the top byte undefined, while the ARGB32 output reads it as alpha.
      if (opaque) p |= 0xFF000000u;
      if (tinted) {
        // Premultiplied channels stay premultiplied when scaled down.
        uint32_t r = ((p >> 16) & 0xFF) * tint.r / 255, g = ((p >> 8) & 0xFF) * tint.g / 255,
                 b = (p & 0xFF) * tint.b / 255;
        p = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
      }
      row[fx] = p;
    }
  }
  // cairo must be told that the pixels were changed directly, or it may use stale data.
  cairo_surface_mark_dirty(out);
  return out;
}

// Paints the region (sx, sy, sw, sh) of pic (pixels, y down) into dst of the current y-up space.
void paintRegion(cairo_t* cr, cairo_surface_t* pic, double sx, double sy, double sw, double sh, const Rect& dst,
                 bool flipX, bool flipY, double alpha) {
  // Empty regions are skipped before the divisions below. drawScale9() relies on this for slices
  // that a zero inset leaves without size.
  if (!finite(dst) || dst.size.width <= 0 || dst.size.height <= 0 || sw <= 0 || sh <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, dst.origin.x, dst.origin.y, dst.size.width, dst.size.height);
  cairo_clip(cr);
  // Moves the origin to the top left corner of dst and turns y down, so that one unit is one
  // picture pixel: a region 20 pixels wide in a dst 40 wide gets a scale of 2.
  cairo_translate(cr, dst.origin.x, dst.origin.y + dst.size.height);
  cairo_scale(cr, dst.size.width / sw, -dst.size.height / sh);
  // Mirrors inside the region (x becomes sw - x), so the picture still fills the same dst.
  if (flipX) {
    cairo_translate(cr, sw, 0);
    cairo_scale(cr, -1, 1);
  }
  if (flipY) {
    cairo_translate(cr, 0, sh);
    cairo_scale(cr, 1, -1);
  }
  // The shift brings the region's corner to the origin. Padding repeats the border pixels, so
  // smoothing at the picture's edge does not fade into transparency.
  cairo_set_source_surface(cr, pic, -sx, -sy);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void paintWhole(cairo_t* cr, cairo_surface_t* pic, const Rect& dst, bool flipX, bool flipY, double alpha) {
  paintRegion(cr, pic, 0, 0, cairo_image_surface_get_width(pic), cairo_image_surface_get_height(pic), dst, flipX, flipY,
              alpha);
}

void setMatrix(cairo_t* cr, const Size& size, const AffineTransform& t) {
  // Design space is y up; the picture is y down.
  cairo_matrix_t flip, node, out;
  // Turns y into size.height - y: at height 640, design y 100 lands on 540. The multiplication
  // applies its first operand first, so the node's transform comes before the flip. The result
  // replaces the current matrix, so t must lead all the way to design space.
  cairo_matrix_init(&flip, 1, 0, 0, -1, 0, size.height);
  cairo_matrix_init(&node, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_matrix_multiply(&out, &node, &flip);
  cairo_set_matrix(cr, &out);
}

// A node scaled to nothing (or to no number) shows nothing, nor do its children; cairo would
// refuse the matrix and stop drawing the rest of the picture.
bool drawable(const AffineTransform& t) {
  double det = static_cast<double>(t.a) * t.d - static_cast<double>(t.b) * t.c;
  return std::isfinite(det) && std::fabs(det) > 1e-9 && std::isfinite(t.tx) && std::isfinite(t.ty);
}

void rgba(cairo_t* cr, const Color3B& c, double a) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, a);
}

// Multiplies channel by channel, so white changes nothing: 200 tinted by 128 gives 100.
Color3B tint(const Color3B& base, const Color3B& by) {
  return Color3B(static_cast<uint8_t>(base.r * by.r / 255), static_cast<uint8_t>(base.g * by.g / 255),
                 static_cast<uint8_t>(base.b * by.b / 255));
}

// Text drawn upright at (x, baseline) of the current (y-up) space.
void text(cairo_t* cr, const std::string& s, double x, double y, double size) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // cairo's glyphs are made for y down; without this second turn they would stand on their heads.
  cairo_scale(cr, 1, -1);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, 0, 0);
  cairo_show_text(cr, s.c_str());
  cairo_restore(cr);
}

void drawBox(cairo_t* cr, const std::string& name, const Size& s, const Color3B& color, double a, bool withName) {
  Color3B c = tint(Picture::colorForName(name), color);
  rgba(cr, c, a);
  cairo_rectangle(cr, 0, 0, s.width, s.height);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1);
  rgba(cr, Color3B(c.r / 2, c.g / 2, c.b / 2), a);
  cairo_stroke(cr);
  if (withName && !name.empty() && s.width > 8 && s.height > 8) {
    rgba(cr, Color3B(20, 20, 20), a);
    // The letters take 60% of the height up to size 10: a box 10 high gets size 6, one 30 high
    // gets 10. The clip cuts a long name off at the box.
    double fs = std::min(10.0, s.height * 0.6);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, s.width, s.height);
    cairo_clip(cr);
    text(cr, name, 2, s.height / 2 - fs / 3, fs);
    cairo_restore(cr);
  }
}

// Where a texture's pixels are: the texture's own file, or for a box that stands for a sheet
// frame of the same name (a frame used as a file name), that frame's place in its sheet.
struct Source {
  // Borrowed from Images; null means that no pixels were found and the caller must fall back.
  cairo_surface_t* img = nullptr;
  Rect rect;
  bool rotated = false;
};

Source sourceOf(Images& images, Texture2D* t, const Rect& rect, bool rotated) {
  Source src;
  if (!t) return src;
  if ((src.img = images.get(t))) {
    src.rect = rect;
    src.rotated = rotated;
    return src;
  }
  // The texture's own file gave no pixels, so its key is tried as a frame name. A frame that
  // points back to the same texture is refused, since that texture has just failed.
  SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(t->getKey());
  if (!f || f->getTexture() == t || !(src.img = images.get(f->getTexture()))) return Source();
  src.rect = f->getRect();
  src.rotated = f->isRotated();
  if (!finite(src.rect) || !finite(rect) || src.rect.size.width < 0 || src.rect.size.height < 0) return Source();
  // Frame (100, 50, 40, 40) asked for (10, 10, 60, 20) gives (110, 60, 30, 20): the part starts
  // inside the frame and is cut at its edge, so it never reaches a neighbour in the sheet.
  if (!src.rotated) {  // the asked part of the box, inside the frame
    float x = std::clamp(rect.origin.x, 0.0f, src.rect.size.width),
          y = std::clamp(rect.origin.y, 0.0f, src.rect.size.height);
    src.rect = Rect(src.rect.origin.x + x, src.rect.origin.y + y, std::min(rect.size.width, src.rect.size.width - x),
                    std::min(rect.size.height, src.rect.size.height - y));
  }
  return src;
}

// A sprite's picture in the box of its content size: trimmed frames sit at their offset.
bool drawSprite(Painter& p, Sprite* sp, const Color3B& col, double a) {
  // False means that nothing was painted, which lets the caller draw a box instead.
  Source src = sourceOf(p.images, sp->getTexture(), sp->getTextureRect(), sp->isTextureRectRotated());
  if (!src.img) return false;
  cairo_surface_t* pic = cutOut(src.img, src.rect, src.rotated, col);
  if (!pic) return false;
  Size cs = sp->getContentSize();
  Size rs = sp->getTextureRect().size;
  Rect dst(0, 0, cs.width, cs.height);
  // The trimmed picture is centred in the full box and then moved by the frame's offset: content
  // 100 x 100, trimmed 60 x 40 and offset (5, -10) give (25, 20, 60, 40).
  if ((rs.width != cs.width || rs.height != cs.height) && rs.width > 0 && rs.height > 0) {
    Vec2 off;
    if (SpriteFrame* f = sp->displayFrame()) off = f->getOffset();
    dst = Rect((cs.width - rs.width) / 2 + off.x, (cs.height - rs.height) / 2 + off.y, rs.width, rs.height);
  }
  paintWhole(p.cr, pic, dst, sp->isFlipX(), sp->isFlipY(), a);
  cairo_surface_destroy(pic);
  return true;
}

// Nine pieces of the frame's picture: corners as they are, edges and centre stretched. The
// pieces are put together on whole pixels first, so no seam shows where two of them meet.
bool drawScale9(Painter& p, Scale9Sprite* s9, const Color3B& col, double a) {
  // The name is tried as a sheet frame first and as a texture key after that.
  SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(s9->getFrameName());
  Source src;
  if (f)
    src = sourceOf(p.images, f->getTexture(), f->getRect(), f->isRotated());
  else if (Texture2D* t = TextureCache::getInstance()->textureForKey(s9->getFrameName()))
    src = sourceOf(p.images, t, Rect(0, 0, t->getContentSize().width, t->getContentSize().height), false);
  if (!src.img) return false;
  Size cs = s9->getContentSize();
  // An empty node counts as drawn; false would make the caller paint a box for it.
  if (!(cs.width > 0 && cs.height > 0 && std::isfinite(cs.width) && std::isfinite(cs.height))) return true;
  cairo_surface_t* pic = cutOut(src.img, src.rect, src.rotated, col);
  if (!pic) return false;
  double pw = cairo_image_surface_get_width(pic), ph = cairo_image_surface_get_height(pic);
  Size orig = s9->getOriginalSize();
  // Insets are measured on the original size, but the cut picture may have another number of
  // pixels. With an original width of 100 and 50 pixels, kx is 0.5 and a left inset of 20 covers
  // 10 pixels.
  double kx = orig.width > 0 ? pw / orig.width : 1, ky = orig.height > 0 ? ph / orig.height : 1;
  EdgeInsets e = s9->getInsets();
  // Column c runs from xs[c] to xs[c + 1]: a width of 50 with scaled insets of 10 gives 0, 10, 40,
  // 50. Rows work alike from the bottom: height 50, top 10 and bottom 15 give 35..50, 10..35 and
  // 0..10.
  double xs[4] = {0, e.left * kx, pw - e.right * kx, pw};
  // Picture rows (y down) of the slice rows 0..2, which count from the bottom.
  double rowTop[3] = {ph - e.bottom * ky, e.top * ky, 0}, rowBottom[3] = {ph, ph - e.bottom * ky, e.top * ky};
  // The composition is at most kMaxImageSide a side, in points of the node (fewer when larger).
  double k = std::min(1.0, kMaxImageSide / static_cast<double>(std::max(cs.width, cs.height)));
  // A node of 8192 x 100 has k 0.5 and is composed at 4096 x 50. Rounding up, with at least 1,
  // keeps a thin node from vanishing.
  int W = std::max(1, static_cast<int>(std::ceil(cs.width * k))),
      H = std::max(1, static_cast<int>(std::ceil(cs.height * k)));
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* oc = cairo_create(out);
  cairo_translate(oc, 0, H);  // y up, as the slices are given; k pixels a point
  cairo_scale(oc, k, -k);
  Rect slices[9];
  s9->getSlices(slices);
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 3; ++c) {
      // Whole pixels of the composition for each piece's edges.
      const Rect& r = slices[row * 3 + c];
      // Edges are rounded in pixels and turned back into points, so two pieces with a common edge
      // round it alike and meet exactly. With k 0.5, an edge at 21 is pixel 10.5, rounds to 11 and
      // becomes 22.
      double x0 = std::round(r.getMinX() * k) / k, x1 = std::round(r.getMaxX() * k) / k;
      double y0 = std::round(r.getMinY() * k) / k, y1 = std::round(r.getMaxY() * k) / k;
      paintRegion(oc, pic, xs[c], rowTop[row], xs[c + 1] - xs[c], rowBottom[row] - rowTop[row],
                  Rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                       static_cast<float>(y1 - y0)),
                  false, false, 1);
    }
  cairo_destroy(oc);
  cairo_surface_flush(out);
  // The target is the composition's own size, not the content size: a width of 10.4 was composed
  // as 11 pixels and is painted 11 wide, so it is not rescaled. Opacity is applied only here,
  // once, as the pieces were painted at full alpha.
  paintWhole(p.cr, out, Rect(0, 0, static_cast<float>(W / k), static_cast<float>(H / k)), false, false, a);
  cairo_surface_destroy(out);
  cairo_surface_destroy(pic);
  return true;
}

bool drawAtlas(Painter& p, LabelAtlas* at, const Color3B& col, double a) {
  Texture2D* t = TextureCache::getInstance()->textureForKey(at->getCharMapFile());
  Source whole =
      sourceOf(p.images, t, t ? Rect(0, 0, t->getContentSize().width, t->getContentSize().height) : Rect(), false);
  if (!whole.img) return false;
  // The whole strip is cut and tinted once; each glyph then copies its cell from it.
  cairo_surface_t* strip = cutOut(whole.img, whole.rect, whole.rotated, col);
  if (!strip) return false;
  const auto& glyphs = at->getGlyphs();
  float iw = at->getItemWidth(), ih = at->getItemHeight();
  for (size_t i = 0; i < glyphs.size(); ++i) {
    // A negative glyph has no cell. Its place stays blank, because x follows the index: with items
    // 12 wide, the third glyph starts at 24 whatever came before.
    if (glyphs[i] < 0) continue;
    Rect c = at->cellRect(glyphs[i]);
    paintRegion(p.cr, strip, c.origin.x, c.origin.y, c.size.width, c.size.height,
                Rect(iw * static_cast<float>(i), 0, iw, ih), false, false, a);
  }
  cairo_surface_destroy(strip);
  return true;
}

// cairo's simple font selection knows only normal and bold, so heavy and black faces count as
// bold.
bool boldFont(const std::string& name) {
  return name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos ||
         name.find("Heavy") != std::string::npos || name.find("Black") != std::string::npos;
}

// Draws the node's own content without its children, in its own y-up space, so visit() must have
// set the matrix. A kind that matches no branch draws nothing.
void drawSelf(Painter& p, Node* n, double a) {
  cairo_t* cr = p.cr;
  const Size& s = n->getContentSize();
  const Color3B& col = n->getDisplayedColor();
  if (auto* l = dynamic_cast<LabelTTF*>(n)) {
    double fs = l->getFontSize();
    cairo_select_font_face(cr, "Noto Sans CJK SC", CAIRO_FONT_SLANT_NORMAL,
                           boldFont(l->getFontName()) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    for (auto& line : l->getLayout().lines) {
      // The baseline lies a quarter of the line height above line.y: y 40 and height 20 give 45.
      double base = line.y + line.height * 0.25;
      // The stroke is a single copy one point to the right and down, painted first so that the
      // text covers it.
      if (l->isStrokeEnabled()) {
        rgba(cr, l->getStrokeColor(), a);
        text(cr, line.text, line.x + 1, base - 1, fs);
      }
      rgba(cr, col, a);
      text(cr, line.text, line.x, base, fs);
    }
  } else if (auto* at = dynamic_cast<LabelAtlas*>(n)) {
    if (drawAtlas(p, at, col, a)) return;
    // Without the strip, a half-transparent box is drawn with the characters as plain text, one
    // per item width.
    rgba(cr, tint(Picture::colorForName(at->getCharMapFile()), col), a * 0.5);
    cairo_rectangle(cr, 0, 0, s.width, s.height);
    cairo_fill(cr);
    rgba(cr, col, a);
    double fs = at->getItemHeight() * 0.8;
    const std::string& str = at->getString();
    for (size_t i = 0; i < str.size(); ++i)
      text(cr, std::string(1, str[i]), at->getItemWidth() * i + at->getItemWidth() * 0.2, at->getItemHeight() * 0.2,
           fs);
  } else if (dynamic_cast<LayerColor*>(n)) {
    rgba(cr, col, a);
    cairo_rectangle(cr, 0, 0, s.width, s.height);
    cairo_fill(cr);
  } else if (auto* d = dynamic_cast<DrawNode*>(n)) {
    for (auto& sh : d->getShapes()) {
      // A shape's alpha is multiplied by the node's: 128 in a node at half opacity comes to about
      // 0.25. The node's displayed colour plays no part here.
      auto c4 = [&](const Color4B& c) {
        cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0 * a);
      };
      if (sh.kind == DrawNode::Shape::Dot) {
        c4(sh.fill);
        cairo_arc(cr, sh.points[0].x, sh.points[0].y, sh.radius, 0, 2 * M_PI);
        cairo_fill(cr);
      } else if (sh.kind == DrawNode::Shape::Segment) {
        c4(sh.fill);
        // radius is half the width of a segment, hence the doubling.
        cairo_set_line_width(cr, sh.radius * 2);
        cairo_move_to(cr, sh.points[0].x, sh.points[0].y);
        cairo_line_to(cr, sh.points[1].x, sh.points[1].y);
        cairo_stroke(cr);
      } else {
        c4(sh.fill);
        for (size_t i = 0; i < sh.points.size(); ++i)
          (i ? cairo_line_to : cairo_move_to)(cr, sh.points[i].x, sh.points[i].y);
        cairo_close_path(cr);
        if (sh.radius > 0) {
          // The path is kept after filling so that the border can be stroked along it. The stroke
          // is centred on the edge, so half of the border lies outside the polygon.
          cairo_fill_preserve(cr);
          c4(sh.border);
          cairo_set_line_width(cr, sh.radius);
          cairo_stroke(cr);
        } else {
          cairo_fill(cr);
        }
      }
    }
  } else if (auto* pt = dynamic_cast<ProgressTimer*>(n)) {
    std::string name = pt->describe();
    // Progress works as a clip: the visible part becomes the clip path and the whole sprite is
    // drawn through it. The sprite is drawn in the timer's space, so its own position and scale
    // are not used.
    cairo_save(cr);
    if (pt->getType() == ProgressTimerType::Bar) {
      Rect r = pt->visibleBarRect();
      cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    } else {
      double cx = pt->getMidpoint().x * s.width, cy = pt->getMidpoint().y * s.height;
      // Twelve o'clock is pi/2 in y-up space. At 25 percent the sweep is 90 degrees, and the wedge
      // runs from pi/2 down to 0, the upper right quarter. A radius of width plus height reaches
      // past every corner while the midpoint is inside the box.
      double sweep = pt->sweepDegrees() * M_PI / 180, start = M_PI / 2;
      cairo_move_to(cr, cx, cy);
      // Clockwise on screen is negative angles in the y-up space.
      if (pt->isReverseDirection())
        cairo_arc(cr, cx, cy, s.width + s.height, start, start + sweep);
      else
        cairo_arc_negative(cr, cx, cy, s.width + s.height, start, start - sweep);
      cairo_close_path(cr);
    }
    cairo_clip(cr);
    if (!pt->getSprite() || !drawSprite(p, pt->getSprite(), col, a)) drawBox(cr, name, s, col, a, true);
    cairo_restore(cr);
  } else if (auto* sp = dynamic_cast<Sprite*>(n)) {
    // A sprite with neither texture nor frame name draws nothing, so one that only groups children
    // leaves no box.
    if (!drawSprite(p, sp, col, a) && (sp->getTexture() || !sp->getFrameName().empty()))
      drawBox(cr, sp->getFrameName(), s, col, a, true);
  } else if (auto* s9 = dynamic_cast<Scale9Sprite*>(n)) {
    if (!drawScale9(p, s9, col, a)) drawBox(cr, s9->getFrameName(), s, col, a, true);
  }
}

// Draws a subtree from back to front: children with negative z, the node itself, then the other
// children. A hidden node hides its whole subtree.
void visit(Painter& p, Node* n, const AffineTransform& parent, double parentAlpha) {
  if (!n->isVisible()) return;
  AffineTransform t = parent.concat(n->nodeToParentTransform());
  (void)parentAlpha;  // opacity reaches children only through cascading, as on screen
  double a = n->getDisplayedOpacity() / 255.0;
  // Orbit turns (card flips) show as a squeeze of the x axis.
  float squeeze = std::cos(n->getOrbitZenith() * static_cast<float>(M_PI) / 180);
  // The squeeze is about the centre and applies to the children too. At 60 degrees a node 100 wide
  // gets factor 0.5 and tx 25, so it covers 25..75. Past 90 degrees the cosine is negative and the
  // picture is mirrored.
  if (squeeze != 1) {
    AffineTransform sq;
    sq.a = squeeze;
    float cx = n->getContentSize().width / 2;
    sq.tx = cx - cx * squeeze;
    t = t.concat(sq);
  }
  // Must come before cairo_save(), which the restore at the end balances.
  if (!drawable(t)) return;
  cairo_t* cr = p.cr;
  cairo_save(cr);
  if (auto* clip = dynamic_cast<ClippingNode*>(n)) {
    Rect r = clip->clipRectInWorld();
    // A stencil or clipping rectangle that comes out empty still clips, and hides everything. Only
    // a node that defines no area at all is left unclipped.
    if (r.size.width > 0 || clip->getStencil() || clip->hasClippingRect()) {
      // The rectangle is already in world space, so it is flipped by hand instead of by the
      // matrix: in a picture 640 high, y 100 and height 200 put its top at 340.
      cairo_identity_matrix(cr);
      cairo_rectangle(cr, r.origin.x, p.size.height - r.getMaxY(), r.size.width, r.size.height);
      if (clip->isInverted()) {
        // With the even-odd rule, the rectangle inside the full picture becomes a hole, leaving
        // only the outside.
        cairo_rectangle(cr, 0, 0, p.size.width, p.size.height);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      }
      cairo_clip(cr);
      // The fill rule is put back because the fills of this node and its children would otherwise
      // use it as well.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
  }
  if (auto* tr = dynamic_cast<TransitionScene*>(n)) {
    // The outgoing scene goes first so that the incoming one covers it.
    if (tr->getOutScene()) visit(p, tr->getOutScene(), t, a);
    if (tr->getInScene()) visit(p, tr->getInScene(), t, a);
  }
  const auto& children = n->getChildren();
  size_t i = 0;
  // Stops at the first child whose z is not negative, so the children must already be sorted by z;
  // the second loop goes on from the same index.
  for (; i < children.size() && children[i]->getZOrder() < 0; ++i) visit(p, children[i], t, a);
  // Set right before drawing, because until now the matrix is the caller's, or the identity after
  // a clip.
  setMatrix(cr, p.size, t);
  drawSelf(p, n, a);
  for (; i < children.size(); ++i) visit(p, children[i], t, a);
  cairo_restore(cr);
}

cairo_surface_t* renderSurface(Node* root, const Size& size) {
  int w = static_cast<int>(std::lround(size.width)), h = static_cast<int>(std::lround(size.height));
  // The caller destroys the surface it gets. Null stands for no root, an empty size, a side above
  // 8192 or a failed allocation.
  if (!root || w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surf);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surf);
  // The ground is opaque black, so parts that no node covers are not transparent.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_select_font_face(cr, "Noto Sans CJK SC", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  {
    Painter p{cr, size, {}};
    AffineTransform parent;
    // A root inside a larger tree keeps its place on the screen, because its ancestors' transforms
    // are included.
    if (root->getParent()) parent = root->getParent()->nodeToWorldTransform();
    visit(p, root, parent, 1.0);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surf);
  return surf;
}

}  // namespace

bool Picture::available() { return true; }

// pixels receives premultiplied 32-bit ARGB words in the machine's byte order, top row first. Step
// from row to row by stride, which may exceed four bytes times the width. On failure both outputs
// keep their old values.
bool Picture::render(Node* root, const Size& size, std::string& pixels, int& stride) {
  cairo_surface_t* surf = renderSurface(root, size);
  if (!surf) return false;
  stride = cairo_image_surface_get_stride(surf);
  int h = cairo_image_surface_get_height(surf);
  pixels.assign(reinterpret_cast<const char*>(cairo_image_surface_get_data(surf)), static_cast<size_t>(stride) * h);
  cairo_surface_destroy(surf);
  return true;
}

bool Picture::writeNodePng(Node* root, const std::string& path, const Size& size) {
  cairo_surface_t* surf = renderSurface(root, size);
  if (!surf) {
    log("no picture of the scene: nothing to draw");
    return false;
  }
  // The picture is written beside its target and then renamed, so a failed write does not leave a
  // half-finished file under the final name.
  std::string tmp = path + ".tmp";
  bool ok = cairo_surface_write_to_png(surf, tmp.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surf);
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(tmp.c_str());
    log("cannot write picture %s", path.c_str());
  }
  return ok;
}
#else
bool Picture::available() { return false; }
bool Picture::render(Node*, const Size&, std::string&, int&) { return false; }
bool Picture::writeNodePng(Node*, const std::string& path, const Size&) {
  log("pictures need cairo; %s not written", path.c_str());
  return false;
}
#endif

namespace {
// Counts written pictures for the whole process; a second startShots() goes on numbering from
// here.
int g_shots = 0;
}

bool Picture::startShots(const std::string& dirIn) {
  std::string dir = dirIn;
  if (dir.empty()) return false;
  // File names are appended directly to dir, so it has to end in a slash.
  if (dir.back() != '/') dir += '/';
  if (!FileUtils::getInstance()->isDirectoryExist(dir) && !FileUtils::getInstance()->createDirectory(dir)) {
    log("cannot make the picture folder %s", dir.c_str());
    return false;
  }
  // The last scene by address and arrival number, without keeping it alive.
  auto last = std::make_shared<std::pair<const Scene*, uint64_t>>(nullptr, 0);
  // The hook owns its copies of dir and last. last is shared through a pointer because the
  // captures are const inside the lambda, yet it has to change between frames.
  Director::getInstance()->setDrawHook([dir, last](Scene* scene) {
    // The address alone is not enough, since a new scene may be allocated where an old one was
    // freed. The scene is noted before the picture is written, so a failed write is not tried
    // again on each frame.
    if (!scene || (last->first == scene && last->second == scene->getOrderOfArrival())) return;
    *last = {scene, scene->getOrderOfArrival()};
    char name[160];
    std::string what = scene->getName().empty() ? scene->kind() : scene->getName();
    // A slash would be taken as a folder: a first scene named "My Scene" becomes 01-My_Scene.png.
    for (char& c : what)
      if (c == '/' || c == ' ') c = '_';
    // The name is cut at 100 bytes so that number and extension fit the buffer. The count rises
    // only after success, so a failed picture leaves no gap in the numbers.
    std::snprintf(name, sizeof name, "%02d-%.100s.png", g_shots + 1, what.c_str());
    if (writeNodePng(scene, dir + name, Director::getInstance()->getWinSize())) ++g_shots;
  });
  return true;
}

int Picture::shotsWritten() { return g_shots; }

bool Picture::writePng(const std::string& path) {
  Director* d = Director::getInstance();
  // With no running scene the root is null, and the result is false.
  return writeNodePng(d->getRunningScene(), path, d->getWinSize());
}

}  // namespace zge
