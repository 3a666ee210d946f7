#include "platform/engine/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Node.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/Transition.h"

#include <memory>

#ifdef ZGE_HAVE_CAIRO
#include <cairo.h>
#endif

namespace zge {

Color3B Picture::colorForName(const std::string& name) {
  // FNV-1a, then a hue at fixed saturation and value so every box is mid-bright.
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  float hue = static_cast<float>(h % 360), s = 0.55f, v = 0.85f;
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

struct Painter {
  cairo_t* cr;
  Size size;
};

void setMatrix(cairo_t* cr, const Size& size, const AffineTransform& t) {
  // Design space is y up; the picture is y down.
  cairo_matrix_t flip, node, out;
  cairo_matrix_init(&flip, 1, 0, 0, -1, 0, size.height);
  cairo_matrix_init(&node, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_matrix_multiply(&out, &node, &flip);
  cairo_set_matrix(cr, &out);
}

void rgba(cairo_t* cr, const Color3B& c, double a) { cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, a); }

Color3B tint(const Color3B& base, const Color3B& by) {
  return Color3B(static_cast<uint8_t>(base.r * by.r / 255), static_cast<uint8_t>(base.g * by.g / 255),
                 static_cast<uint8_t>(base.b * by.b / 255));
}

// Text drawn upright at (x, baseline) of the current (y-up) space.
void text(cairo_t* cr, const std::string& s, double x, double y, double size) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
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
    double fs = std::min(10.0, s.height * 0.6);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, s.width, s.height);
    cairo_clip(cr);
    text(cr, name, 2, s.height / 2 - fs / 3, fs);
    cairo_restore(cr);
  }
}

void drawSelf(cairo_t* cr, Node* n, double a) {
  const Size& s = n->getContentSize();
  const Color3B& col = n->getDisplayedColor();
  if (auto* l = dynamic_cast<LabelTTF*>(n)) {
    double fs = l->getFontSize();
    for (auto& line : l->getLayout().lines) {
      double base = line.y + line.height * 0.25;
      if (l->isStrokeEnabled()) {
        rgba(cr, l->getStrokeColor(), a);
        text(cr, line.text, line.x + 1, base - 1, fs);
      }
      rgba(cr, col, a);
      text(cr, line.text, line.x, base, fs);
    }
  } else if (auto* at = dynamic_cast<LabelAtlas*>(n)) {
    rgba(cr, tint(Picture::colorForName(at->getCharMapFile()), col), a * 0.5);
    cairo_rectangle(cr, 0, 0, s.width, s.height);
    cairo_fill(cr);
    rgba(cr, col, a);
    double fs = at->getItemHeight() * 0.8;
    const std::string& str = at->getString();
    for (size_t i = 0; i < str.size(); ++i)
      text(cr, std::string(1, str[i]), at->getItemWidth() * i + at->getItemWidth() * 0.2, at->getItemHeight() * 0.2, fs);
  } else if (dynamic_cast<LayerColor*>(n)) {
    rgba(cr, col, a);
    cairo_rectangle(cr, 0, 0, s.width, s.height);
    cairo_fill(cr);
  } else if (auto* d = dynamic_cast<DrawNode*>(n)) {
    for (auto& sh : d->getShapes()) {
      auto c4 = [&](const Color4B& c) { cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0 * a); };
      if (sh.kind == DrawNode::Shape::Dot) {
        c4(sh.fill);
        cairo_arc(cr, sh.points[0].x, sh.points[0].y, sh.radius, 0, 2 * M_PI);
        cairo_fill(cr);
      } else if (sh.kind == DrawNode::Shape::Segment) {
        c4(sh.fill);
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
          cairo_fill_preserve(cr);
          c4(sh.border);
          cairo_set_line_width(cr, sh.radius);
          cairo_stroke(cr);
        } else {
          cairo_fill(cr);
        }
      }
    }
  } else if (auto* p = dynamic_cast<ProgressTimer*>(n)) {
    std::string name = p->describe();
    cairo_save(cr);
    if (p->getType() == ProgressTimerType::Bar) {
      Rect r = p->visibleBarRect();
      cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    } else {
      double cx = p->getMidpoint().x * s.width, cy = p->getMidpoint().y * s.height;
      double sweep = p->sweepDegrees() * M_PI / 180, start = M_PI / 2;
      cairo_move_to(cr, cx, cy);
      // Clockwise on screen is negative angles in the y-up space.
      if (p->isReverseDirection())
        cairo_arc(cr, cx, cy, s.width + s.height, start, start + sweep);
      else
        cairo_arc_negative(cr, cx, cy, s.width + s.height, start, start - sweep);
      cairo_close_path(cr);
    }
    cairo_clip(cr);
    drawBox(cr, name, s, col, a, true);
    cairo_restore(cr);
  } else if (auto* sp = dynamic_cast<Sprite*>(n)) {
    if (sp->getTexture() || !sp->getFrameName().empty()) drawBox(cr, sp->getFrameName(), s, col, a, true);
  } else if (auto* s9 = dynamic_cast<Scale9Sprite*>(n)) {
    drawBox(cr, s9->getFrameName(), s, col, a, true);
  }
}

void visit(Painter& p, Node* n, const AffineTransform& parent, double parentAlpha) {
  if (!n->isVisible()) return;
  AffineTransform t = parent.concat(n->nodeToParentTransform());
  (void)parentAlpha;  // opacity reaches children only through cascading, as on screen
  double a = n->getDisplayedOpacity() / 255.0;
  // Orbit turns (card flips) show as a squeeze of the x axis.
  float squeeze = std::cos(n->getOrbitZenith() * static_cast<float>(M_PI) / 180);
  if (squeeze != 1) {
    AffineTransform sq;
    sq.a = squeeze;
    float cx = n->getContentSize().width / 2;
    sq.tx = cx - cx * squeeze;
    t = t.concat(sq);
  }
  cairo_t* cr = p.cr;
  cairo_save(cr);
  if (auto* clip = dynamic_cast<ClippingNode*>(n)) {
    Rect r = clip->clipRectInWorld();
    if (r.size.width > 0 || clip->getStencil() || clip->hasClippingRect()) {
      cairo_identity_matrix(cr);
      cairo_rectangle(cr, r.origin.x, p.size.height - r.getMaxY(), r.size.width, r.size.height);
      if (clip->isInverted()) {
        cairo_rectangle(cr, 0, 0, p.size.width, p.size.height);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      }
      cairo_clip(cr);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
  }
  if (auto* tr = dynamic_cast<TransitionScene*>(n)) {
    if (tr->getOutScene()) visit(p, tr->getOutScene(), t, a);
    if (tr->getInScene()) visit(p, tr->getInScene(), t, a);
  }
  const auto& children = n->getChildren();
  size_t i = 0;
  for (; i < children.size() && children[i]->getZOrder() < 0; ++i) visit(p, children[i], t, a);
  setMatrix(cr, p.size, t);
  drawSelf(cr, n, a);
  for (; i < children.size(); ++i) visit(p, children[i], t, a);
  cairo_restore(cr);
}

cairo_surface_t* renderSurface(Node* root, const Size& size) {
  int w = static_cast<int>(std::lround(size.width)), h = static_cast<int>(std::lround(size.height));
  if (!root || w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surf);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surf);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_select_font_face(cr, "Noto Sans CJK SC", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  Painter p{cr, size};
  AffineTransform parent;
  if (root->getParent()) parent = root->getParent()->nodeToWorldTransform();
  visit(p, root, parent, 1.0);
  cairo_destroy(cr);
  cairo_surface_flush(surf);
  return surf;
}

}  // namespace

bool Picture::available() { return true; }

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
int g_shots = 0;
}

bool Picture::startShots(const std::string& dirIn) {
  std::string dir = dirIn;
  if (dir.empty()) return false;
  if (dir.back() != '/') dir += '/';
  if (!FileUtils::getInstance()->isDirectoryExist(dir) && !FileUtils::getInstance()->createDirectory(dir)) {
    log("cannot make the picture folder %s", dir.c_str());
    return false;
  }
  // The last scene by address and arrival number, without keeping it alive.
  auto last = std::make_shared<std::pair<const Scene*, uint64_t>>(nullptr, 0);
  Director::getInstance()->setDrawHook([dir, last](Scene* scene) {
    if (!scene || (last->first == scene && last->second == scene->getOrderOfArrival())) return;
    *last = {scene, scene->getOrderOfArrival()};
    char name[160];
    std::string what = scene->getName().empty() ? scene->kind() : scene->getName();
    for (char& c : what)
      if (c == '/' || c == ' ') c = '_';
    std::snprintf(name, sizeof name, "%02d-%.100s.png", g_shots + 1, what.c_str());
    if (writeNodePng(scene, dir + name, Director::getInstance()->getWinSize())) ++g_shots;
  });
  return true;
}

int Picture::shotsWritten() { return g_shots; }

bool Picture::writePng(const std::string& path) {
  Director* d = Director::getInstance();
  return writeNodePng(d->getRunningScene(), path, d->getWinSize());
}

}  // namespace zge
