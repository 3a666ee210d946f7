// Placeholder art for the asset folder: every picture, sheet, particle file, sound and other file
// the manifest lists, drawn with cairo, so the program and its pictures show readable cards,
// buttons, digits and captions without the product's artwork.
//
//   zv-assetgen MANIFEST SOURCE_DIR OUT_DIR
//
// Every file of SOURCE_DIR is copied as it is (real art wins over placeholders); whatever the
// manifest lists and SOURCE_DIR lacks is generated. Files written by the last run and not
// written again are removed. OUT_DIR/.stamp is written last.
#include <cairo.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Picture.h"
#include "platform/engine/Texture.h"
#include "tools/assetgen/ArtRules.h"

// A sanitized build runs this program under LSan: the font library's caches live as long as the
// process and are not ours.
extern "C" const char* __lsan_default_suppressions() {
  // LSan calls this function by its fixed name and reads one rule per line; a leak is ignored when
  // its stack passes through a module whose name matches the text after "leak:".
  return "leak:libfontconfig.so\nleak:libfreetype.so\nleak:libcairo.so\nleak:libpixman\n";
}

namespace {

using zge::Color3B;
using zge::ManifestEntry;
using namespace zvart;

const char kFont[] = "Noto Sans CJK SC";
constexpr int kMaxSide = 4096;  // a placeholder larger than this is a typo in the manifest
constexpr int kSheetWidth = 1024;
constexpr int kSheetPad = 2;

// Set by fail() and not cleared again. Most errors only set it and let the run go on, so one run
// reports many manifest problems; main turns it into the exit code.
bool g_failed = false;
void fail(const std::string& what) {
  std::fprintf(stderr, "zv-assetgen: %s\n", what.c_str());
  g_failed = true;
}

// ---- files ----

// A relative name that stays inside the folder: letters, digits, '_', '-', '.', '/'.
bool safeName(const std::string& n) {
  // The ".." test looks at the whole text, so a name like "a..b.png" is refused as well as a real
  // step up to the parent folder.
  if (n.empty() || n.size() > 200 || n[0] == '/' || n.find("..") != std::string::npos ||
      n.find("//") != std::string::npos || n.back() == '/')
    return false;
  // The loop variable is unsigned because isalnum is undefined for a negative char, which a UTF-8
  // byte would be where char is signed.
  for (unsigned char c : n)
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.' && c != '/') return false;
  return true;
}

// Builds the path one level at a time: "out/a/b" makes "out/", then "out/a/", then "out/a/b/". A
// level that exists already is fine, and an empty path succeeds without doing anything.
bool makeDirs(const std::string& dir) {
  std::string at;
  std::stringstream ss(dir);
  std::string part;
  if (!dir.empty() && dir[0] == '/') at = "/";
  while (std::getline(ss, part, '/')) {
    if (part.empty()) continue;
    at += part + "/";
    if (::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Leaves out untouched when the file cannot be opened. An empty file still counts as read and
// gives an empty string.
bool readAll(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Holds the output folder and the names written in this run. File names are appended straight to
// the folder, so the folder passed in must end in '/'; main adds the slash before building this
// object.
class Output {
 public:
  explicit Output(std::string dir) : m_dir(std::move(dir)) {}
  const std::string& dir() const { return m_dir; }
  // Writes through a temporary file and a rename; remembers the name.
  bool write(const std::string& name, const std::string& bytes) {
    std::string path = m_dir + name;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && !makeDirs(path.substr(0, slash))) {
      fail("cannot make the folder of " + path);
      return false;
    }
    // The bytes go to a neighbour in the same folder, so the rename stays on one file system and
    // replaces the target in one step; a reader never finds a half-written file under the final
    // name.
    std::string tmp = path + ".tmp";
    {
      // The inner block closes the stream, and with that flushes it, before the rename below.
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        fail("cannot write " + tmp);
        return false;
      }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
      std::remove(tmp.c_str());
      fail("cannot write " + path);
      return false;
    }
    // Recorded only after the rename, so a name in this set stands for a file that is in place.
    m_written.insert(name);
    return true;
  }
  bool has(const std::string& name) const { return m_written.count(name) != 0; }
  // Removes what the previous run wrote and this one did not, then records this run's files.
  void finish() {
    std::string old;
    // On a first run there is no list yet and nothing is removed. Later, if the old list holds
    // a.png and b.png and this run wrote only a.png, b.png is deleted.
    if (readAll(m_dir + ".files", old)) {
      std::istringstream in(old);
      std::string name;
      // The old list is read back from disk, so each line must pass safeName again before it is
      // used in a delete; that keeps the removal inside the output folder.
      while (std::getline(in, name))
        if (safeName(name) && !m_written.count(name)) std::remove((m_dir + name).c_str());
    }
    std::string list;
    for (auto& n : m_written) list += n + "\n";
    write(".files", list);
    // write() has just added the list's own name; taking it out again leaves only asset names in
    // the set.
    m_written.erase(".files");
  }

 private:
  std::string m_dir;
  std::set<std::string> m_written;
};

// Copies every regular file below src (relative names) into the output.
void copyTree(const std::string& src, const std::string& rel, Output& out, std::set<std::string>& present) {
  // rel is empty or ends in '/', so it can be glued between src and a file name. A folder that
  // cannot be opened is passed over quietly, and its files then count as absent from the source.
  DIR* d = opendir((src + rel).c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) names.push_back(e->d_name);
  // Closed before the loop recurses, so the depth of the tree does not add up open directory
  // handles.
  closedir(d);
  // readdir gives no fixed order; sorting makes the copy order the same on every machine.
  std::sort(names.begin(), names.end());
  for (auto& n : names) {
    // Skips hidden files and also "." and "..", without which the recursion would not end.
    if (n.empty() || n[0] == '.') continue;
    std::string r = rel + n, full = src + r;
    struct stat st;
    if (::stat(full.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      copyTree(src, r + "/", out, present);
    } else if (S_ISREG(st.st_mode) && safeName(r)) {
      std::string bytes;
      // A name enters present only when its copy succeeded; main generates no placeholder for
      // names found there.
      if (readAll(full, bytes) && out.write(r, bytes)) present.insert(r);
    }
  }
}

// ---- drawing helpers ----

struct Rgb {
  double r, g, b;
};
Rgb rgb(const Color3B& c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0}; }
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
const Rgb kWhite{1, 1, 1}, kInk{0.08, 0.08, 0.1};
void source(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// Names with the same text before the first '_' get their colour from the same key, so "lm_a.png"
// and "lm_b.png" share a tint.
Rgb familyTint(const std::string& name) { return rgb(zge::Picture::colorForName(family(name))); }

// Only builds the path; the caller fills or strokes it. The radius is held between 0 and half the
// shorter side: a 100 x 40 box asked for radius 30 gets 20, which makes round ends. Cairo joins
// the four arcs with straight edges by itself.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::max(0.0, std::min(r, std::min(w, h) / 2));
  // Without a new sub-path, cairo would draw a line from the current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void font(cairo_t* cr, bool bold, double size) {
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Text centred on (cx, cy), shrunk to fit maxW x maxH; an outline when outline > 0.
void centredText(cairo_t* cr, const std::string& s, double cx, double cy, double size, double maxW, double maxH,
                 bool bold, Rgb fill, double outline = 0, Rgb edge = kInk) {
  if (s.empty() || size <= 0) return;
  font(cr, bold, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  double k = 1;
  // One factor serves both directions, so the letters keep their proportions. Text 100 x 20 in a
  // box of 80 x 10 gives min(0.8, 0.5) = 0.5 and is set again at half size; text that fits is not
  // enlarged.
  if (e.width > maxW && e.width > 0) k = std::min(k, maxW / e.width);
  if (e.height > maxH && e.height > 0) k = std::min(k, maxH / e.height);
  if (k < 1) {
    font(cr, bold, size * k);
    // Measured again because the bearings used for the position below belong to the new size.
    cairo_text_extents(cr, s.c_str(), &e);
  }
  // The extents describe the ink relative to the starting point, so the bearings are subtracted to
  // centre the ink itself.
  double x = cx - e.width / 2 - e.x_bearing, y = cy - e.height / 2 - e.y_bearing;
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // Latin text sits on a baseline centred by the capital height, so "yes" and "no" line up.
    cairo_text_extents_t cap;
    cairo_text_extents(cr, "H", &cap);
    // y_bearing is negative for ink above the baseline. With a capital 20 high and cy = 50, the
    // baseline lands at 60 and the capital covers 40 to 60.
    y = cy - cap.y_bearing / 2;
  }
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, s.c_str());
  if (outline > 0) {
    source(cr, edge);
    cairo_set_line_width(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The outline is stroked first and the fill then covers its inner half, so about half of the
    // line width shows around the letters. The preserve variant keeps the path for that fill.
    cairo_stroke_preserve(cr);
  }
  source(cr, fill);
  cairo_fill(cr);
}

// ---- cards ----

void suitPath(cairo_t* cr, int suit, double cx, double cy, double s) {
  // Leaves a path of about height s around (cx, cy) for the caller to fill. Callers must come with
  // an empty path, or the older shape would be filled along with the suit; cairo_fill leaves it
  // empty.
  switch (suit) {
    case 0:  // diamonds
      cairo_move_to(cr, cx, cy - s / 2);
      cairo_line_to(cr, cx + s * 0.38, cy);
      cairo_line_to(cr, cx, cy + s / 2);
      cairo_line_to(cr, cx - s * 0.38, cy);
      cairo_close_path(cr);
      break;
    case 2:  // hearts
      cairo_move_to(cr, cx, cy + s * 0.45);
      cairo_curve_to(cr, cx - s * 0.6, cy + s * 0.02, cx - s * 0.5, cy - s * 0.55, cx, cy - s * 0.2);
      cairo_curve_to(cr, cx + s * 0.5, cy - s * 0.55, cx + s * 0.6, cy + s * 0.02, cx, cy + s * 0.45);
      cairo_close_path(cr);
      break;
    case 3:  // spades
      cairo_move_to(cr, cx, cy - s * 0.5);
      cairo_curve_to(cr, cx + s * 0.6, cy - s * 0.05, cx + s * 0.5, cy + s * 0.42, cx, cy + s * 0.16);
      cairo_curve_to(cr, cx - s * 0.5, cy + s * 0.42, cx - s * 0.6, cy - s * 0.05, cx, cy - s * 0.5);
      cairo_close_path(cr);
      cairo_move_to(cr, cx, cy + s * 0.05);
      cairo_line_to(cr, cx + s * 0.16, cy + s * 0.5);
      cairo_line_to(cr, cx - s * 0.16, cy + s * 0.5);
      cairo_close_path(cr);
      break;
    default:  // clubs
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx, cy - s * 0.22, s * 0.21, 0, 2 * M_PI);
      // Starts each circle on its own, as an arc would otherwise be tied by a line to the end of
      // the one before.
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx - s * 0.23, cy + s * 0.1, s * 0.21, 0, 2 * M_PI);
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx + s * 0.23, cy + s * 0.1, s * 0.21, 0, 2 * M_PI);
      cairo_move_to(cr, cx, cy);
      cairo_line_to(cr, cx + s * 0.15, cy + s * 0.5);
      cairo_line_to(cr, cx - s * 0.15, cy + s * 0.5);
      cairo_close_path(cr);
      break;
  }
}

const Rgb kRed{0.80, 0.06, 0.10}, kBlack{0.07, 0.07, 0.09};

// Takes a byte that cardByte has accepted: 0 for the back, 0x4E and 0x4F for the jokers, otherwise
// the suit in the high nibble and a rank code from 1 to 13 in the low one.
void drawCard(cairo_t* cr, int w, int h, int byte) {
  double r = w * 0.08;
  roundRect(cr, 1, 1, w - 2, h - 2, r);
  if (byte == 0) {  // the back: a lattice inside a white frame
    source(cr, {0.12, 0.22, 0.55});
    cairo_fill_preserve(cr);
    source(cr, kWhite);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    double m = w * 0.09;
    roundRect(cr, m, m, w - 2 * m, h - 2 * m, r * 0.6);
    cairo_save(cr);
    // Limits the lattice to the inner frame and keeps the path for the fill that follows. The save
    // and restore around it lift the clip again before the disc is drawn.
    cairo_clip_preserve(cr);
    source(cr, {0.18, 0.34, 0.75});
    cairo_fill(cr);
    source(cr, {0.55, 0.70, 1.0}, 0.8);
    cairo_set_line_width(cr, 1.5);
    double step = w / 8.0;
    // Starts at -h because each diagonal runs h to the side on its way down; starting at 0 would
    // leave a corner of the lattice empty.
    for (double d = -h; d < w + h; d += step) {
      cairo_move_to(cr, d, 0);
      cairo_line_to(cr, d + h, h);
      cairo_move_to(cr, d, h);
      cairo_line_to(cr, d + h, 0);
    }
    // All lines go into one stroke, so the half-transparent colour is not laid down twice where
    // they cross.
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_arc(cr, w / 2.0, h / 2.0, w * 0.22, 0, 2 * M_PI);
    source(cr, {0.10, 0.18, 0.45});
    cairo_fill_preserve(cr);
    source(cr, kWhite);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    centredText(cr, "霜", w / 2.0, h / 2.0, w * 0.26, w * 0.36, w * 0.36, true, kWhite);
    return;
  }
  source(cr, {0.99, 0.99, 0.97});
  cairo_fill_preserve(cr);
  source(cr, {0.45, 0.45, 0.5});
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  if (byte == 0x4E || byte == 0x4F) {  // jokers: "JOKER" down the corners, the name in the middle
    Rgb c = byte == 0x4F ? kRed : kBlack;
    const char* letters = "JOKER";
    double fs = h * 0.105;
    for (int i = 0; i < 5; ++i) {
      std::string l(1, letters[i]);
      centredText(cr, l, w * 0.13, h * 0.1 + i * fs * 1.05, fs, w * 0.2, fs, true, c);
      cairo_save(cr);
      // Moving the origin to the far corner and turning by half a circle sends (x, y) to (w - x, h
      // - y), so the same coordinates draw the upside-down copy in the opposite corner.
      cairo_translate(cr, w, h);
      cairo_rotate(cr, M_PI);
      centredText(cr, l, w * 0.13, h * 0.1 + i * fs * 1.05, fs, w * 0.2, fs, true, c);
      cairo_restore(cr);
    }
    centredText(cr, byte == 0x4F ? "大王" : "小王", w * 0.5, h * 0.5, w * 0.3, w * 0.62, h * 0.4, true, c);
    return;
  }
  int suit = byte >> 4, code = byte & 0x0F;
  static const char* kRanks[] = {"", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
  // Rank codes start at the two and end with the ace. For "poker_45.png" the byte is 0x2D: suit 2
  // is hearts, code 13 is "A", and the colour is red. Code 0 does not get here, since only the
  // back has it among the accepted bytes.
  std::string rank = kRanks[code];
  Rgb c = (suit == 0 || suit == 2) ? kRed : kBlack;
  // The corner index stays inside the part a fanned hand leaves visible (about 0.4 w).
  for (int corner = 0; corner < 2; ++corner) {
    cairo_save(cr);
    if (corner) {
      cairo_translate(cr, w, h);
      cairo_rotate(cr, M_PI);
    }
    centredText(cr, rank, w * 0.19, h * 0.13, h * 0.2, w * 0.34, h * 0.2, true, c);
    suitPath(cr, suit, w * 0.19, h * 0.3, w * 0.2);
    source(cr, c);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  suitPath(cr, suit, w * 0.5, h * 0.52, w * 0.44);
  source(cr, c);
  cairo_fill(cr);
}

// The suit alone, as large as the picture allows, on a white disc.
void drawSuit(cairo_t* cr, int w, int h, int suit) {
  double d = std::min(w, h);
  // The radius is 1.5 short of half the shorter side, which leaves room for the outline inside the
  // picture.
  cairo_arc(cr, w / 2.0, h / 2.0, d / 2 - 1.5, 0, 2 * M_PI);
  source(cr, {0.99, 0.99, 0.97});
  cairo_fill_preserve(cr);
  source(cr, {0.45, 0.45, 0.5});
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  suitPath(cr, suit, w / 2.0, h / 2.0, d * 0.62);
  source(cr, (suit == 0 || suit == 2) ? kRed : kBlack);
  cairo_fill(cr);
}

// ---- buttons ----

void drawButton(cairo_t* cr, int w, int h, const std::string& name, const std::string& label) {
  // Lower case is used only to choose the look; the label is drawn as it was given.
  std::string lo = lower(label);
  if (lo == "x") {  // a round close button with a cross
    double r = std::min(w, h) / 2.0 - 2;
    cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * M_PI);
    source(cr, {0.72, 0.16, 0.12});
    cairo_fill_preserve(cr);
    source(cr, {1, 0.9, 0.8});
    cairo_set_line_width(cr, std::max(1.5, r * 0.12));
    cairo_stroke(cr);
    double k = r * 0.42;
    cairo_move_to(cr, w / 2.0 - k, h / 2.0 - k);
    cairo_line_to(cr, w / 2.0 + k, h / 2.0 + k);
    cairo_move_to(cr, w / 2.0 + k, h / 2.0 - k);
    cairo_line_to(cr, w / 2.0 - k, h / 2.0 + k);
    cairo_set_line_width(cr, std::max(2.0, r * 0.22));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    return;
  }
  Rgb base = familyTint(name);
  if (lo == "ok" || lo == "yes" || lo == "sure" || lo == "confirm" || lo == "know") base = {0.20, 0.62, 0.25};
  // Runs after the family tint and the green test, so these answer words get their colour whatever
  // family the name belongs to.
  if (lo == "no" || lo == "cancel") base = {0.80, 0.38, 0.12};
  double r = h * 0.3;
  roundRect(cr, 1.5, 1.5, w - 3, h - 3, r);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  Rgb top = mix(base, kWhite, 0.35), bottom = mix(base, kInk, 0.2);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  // cairo_set_source took its own reference, so the pattern can be released here.
  cairo_pattern_destroy(g);
  source(cr, mix(base, kInk, 0.55));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  centredText(cr, label, w / 2.0, h / 2.0, h * 0.5, w * 0.82, h * 0.7, true, kWhite, std::max(1.5, h * 0.06),
              mix(base, kInk, 0.6));
}

// ---- digit atlases, captions, panels, icons ----

// Cells from '0': the digits, then the atlas signs ':' plus, ';' minus, '<' separator, '=' decimal.
void drawAtlas(cairo_t* cr, int w, int h, const ManifestEntry& e) {
  static const char* kGlyphs[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "-", ",", "."};
  int cw = static_cast<int>(e.cellWidth), ch = static_cast<int>(e.cellHeight);
  // The cell size is cut to whole pixels and must not become 0, which pixelSize guarantees by
  // refusing cells below one pixel. A 140 x 20 picture with 14 x 20 cells gives 10 columns and 1
  // row, so the digits 0 to 9.
  int cols = std::max(1, w / cw), rows = std::max(1, h / ch);
  Rgb fill = mix(familyTint(e.name), {1, 0.85, 0.3}, 0.55);
  // The second limit is the length of kGlyphs; cells past it stay transparent.
  for (int i = 0; i < cols * rows && i < 14; ++i) {
    double x = (i % cols) * cw, y = (i / cols) * ch;
    centredText(cr, kGlyphs[i], x + cw / 2.0, y + ch / 2.0, ch * 0.95, cw * 0.9, ch * 0.88, true, fill,
                std::max(1.0, ch * 0.08), {0.25, 0.1, 0.02});
  }
}

void drawCaption(cairo_t* cr, int w, int h, const ManifestEntry& e) {
  Rgb fill = mix(familyTint(e.name), {1, 0.9, 0.5}, 0.5);
  centredText(cr, e.text, w / 2.0, h / 2.0, h * 0.8, w * 0.94, h * 0.86, true, fill, std::max(1.0, h * 0.06),
              {0.2, 0.08, 0.02});
}

void drawPanel(cairo_t* cr, int w, int h, const std::string& name) {
  Rgb tint = familyTint(name);
  // The corner grows with the panel up to 16: a 200 x 100 panel gets 12, a 600 x 400 one gets 16.
  double r = std::min(16.0, std::min(w, h) * 0.12);
  roundRect(cr, 1.5, 1.5, w - 3, h - 3, r);
  source(cr, mix(tint, kWhite, 0.62), 0.95);
  cairo_fill_preserve(cr);
  source(cr, mix(tint, kInk, 0.45));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  roundRect(cr, 5, 5, w - 10, h - 10, r * 0.7);
  source(cr, mix(tint, kWhite, 0.85));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void drawLine(cairo_t* cr, int w, int h, const std::string& name) {
  cairo_rectangle(cr, 0, 0, w, h);
  source(cr, mix(familyTint(name), kInk, 0.25));
  cairo_fill(cr);
}

void drawIcon(cairo_t* cr, int w, int h, const std::string& name) {
  Rgb tint = familyTint(name);
  double r = std::min(w, h) * 0.25;
  roundRect(cr, 1, 1, w - 2, h - 2, r);
  source(cr, tint);
  cairo_fill_preserve(cr);
  source(cr, mix(tint, kInk, 0.5));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // Smaller icons keep only their tinted box, as words would be unreadable there.
  if (w >= 20 && h >= 14)
    centredText(cr, iconWords(name), w / 2.0, h / 2.0, std::min(h * 0.45, 22.0), w * 0.86, h * 0.8, true, kInk);
}

void drawPicture(cairo_t* cr, int w, int h, const ManifestEntry& e) {
  // artOf fills both variables before the chosen case runs. byte is the card byte for a card but
  // the suit index 0 to 3 for a suit.
  int byte = 0;
  std::string label;
  switch (artOf(e, byte, label)) {
    case Art::Card:
      return drawCard(cr, w, h, byte);
    case Art::Suit:
      return drawSuit(cr, w, h, byte);
    case Art::Atlas:
      return drawAtlas(cr, w, h, e);
    case Art::Caption:
      return drawCaption(cr, w, h, e);
    case Art::Button:
      return drawButton(cr, w, h, e.name, label);
    case Art::Line:
      return drawLine(cr, w, h, e.name);
    case Art::Panel:
      return drawPanel(cr, w, h, e.name);
    case Art::Icon:
      return drawIcon(cr, w, h, e.name);
  }
}

// Cairo hands over the PNG in pieces, and closure is the string that pngBytes passed in.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string pngBytes(cairo_surface_t* s) {
  std::string out;
  // A failure can leave a part of the file in out; clearing it makes an empty result the one sign
  // of an error for the callers.
  if (cairo_surface_write_to_png_stream(s, appendPng, &out) != CAIRO_STATUS_SUCCESS) out.clear();
  return out;
}

bool pixelSize(const ManifestEntry& e, int& w, int& h) {
  w = static_cast<int>(std::lround(e.width));
  h = static_cast<int>(std::lround(e.height));
  // The tolerance forgives float noise only: 99.9999 counts as 100, while 99.5 rounds to 100 and
  // is refused because it is 0.5 away.
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || std::fabs(e.width - w) > 1e-3 ||
      std::fabs(e.height - h) > 1e-3) {
    fail(e.name + ": size must be whole pixels from 1 to 4096");
    return false;
  }
  if (e.cellWidth > 0 && (e.cellWidth < 1 || e.cellHeight < 1 || e.cellWidth > w || e.cellHeight > h)) {
    fail(e.name + ": atlas cell below a pixel or larger than the picture");
    return false;
  }
  return true;
}

// The caller owns the returned surface and must destroy it. A null result means the size was
// refused and has already been reported. A new ARGB32 surface is fully transparent, so whatever
// the drawing does not cover stays clear.
cairo_surface_t* render(const ManifestEntry& e) {
  int w, h;
  if (!pixelSize(e, w, h)) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  drawPicture(cr, w, h, e);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

// ---- sheets ----

std::string xmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// Packs the frames in rows, then writes the texture and the plist that tells where each one lies.
// The vector is a copy, so sorting it does not disturb the caller.
void writeSheet(const std::string& sheet, std::vector<ManifestEntry> frames, Output& out) {
  std::string texName = zge::AssetManifest::sheetTexture(sheet);
  struct Placed {
    ManifestEntry e;
    int x, y, w, h;
    cairo_surface_t* pic;
  };
  std::vector<Placed> placed;
  // Tallest first, so the pictures of a row differ little in height and waste less space; the
  // stable sort keeps equal heights in their given order, which makes the layout repeatable.
  std::stable_sort(frames.begin(), frames.end(),
                   [](const ManifestEntry& a, const ManifestEntry& b) { return a.height > b.height; });
  int x = 0, y = 0, rowH = 0, width = 0;
  for (auto& e : frames) {
    cairo_surface_t* pic = render(e);
    if (!pic) continue;
    int w = cairo_image_surface_get_width(pic), h = cairo_image_surface_get_height(pic);
    // A picture wider than the sheet raises the limit for itself; together with the x > 0 test it
    // gets a row of its own instead of wrapping for ever.
    int limit = std::max(kSheetWidth, w);
    // With widths 600 and 500, the first ends at x = 602 including the gap; 602 + 500 passes 1024,
    // so the second starts a new row.
    if (x > 0 && x + w > limit) {
      x = 0;
      y += rowH + kSheetPad;
      rowH = 0;
    }
    placed.push_back({e, x, y, w, h, pic});
    x += w + kSheetPad;
    rowH = std::max(rowH, h);
    // The gap after the last picture of a row is not part of the sheet's width.
    width = std::max(width, x - kSheetPad);
  }
  int height = y + rowH;
  if (placed.empty() || width <= 0 || height <= 0 || height > kMaxSide * 2) {
    fail(sheet + ": nothing to pack or too tall");
    // The surfaces belong to placed until they are painted, so leaving early has to release them
    // here.
    for (auto& p : placed) cairo_surface_destroy(p.pic);
    return;
  }
  cairo_surface_t* tex = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(tex);
  std::ostringstream plist;
  plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
  // The positions are fixed by now; this order only decides how the plist lists the frames.
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.e.name < b.e.name; });
  for (auto& p : placed) {
    cairo_set_source_surface(cr, p.pic, p.x, p.y);
    cairo_paint(cr);
    // The context still holds its own reference to the surface as its source, so dropping ours
    // right after the paint is fine.
    cairo_surface_destroy(p.pic);
    plist << "  <key>" << xmlEscape(p.e.name) << "</key>\n  <dict>\n"
          << "    <key>frame</key><string>{{" << p.x << "," << p.y << "},{" << p.w << "," << p.h << "}}</string>\n"
          << "    <key>offset</key><string>{0,0}</string>\n"
          << "    <key>rotated</key><false/>\n"
          << "    <key>sourceColorRect</key><string>{{0,0},{" << p.w << "," << p.h << "}}</string>\n"
          << "    <key>sourceSize</key><string>{" << p.w << "," << p.h << "}</string>\n  </dict>\n";
  }
  plist << "</dict>\n<key>metadata</key>\n<dict>\n  <key>format</key><integer>2</integer>\n"
        << "  <key>textureFileName</key><string>" << xmlEscape(texName) << "</string>\n"
        << "  <key>size</key><string>{" << width << "," << height << "}</string>\n</dict>\n</dict>\n</plist>\n";
  cairo_destroy(cr);
  cairo_surface_flush(tex);
  std::string png = pngBytes(tex);
  cairo_surface_destroy(tex);
  if (png.empty()) {
    fail(texName + ": cannot encode");
    return;
  }
  out.write(texName, png);
  out.write(sheet, plist.str());
}

// ---- particles, sounds, files ----

std::string particlePlist() {
  // A short burst: emits for 0.6 s, each particle lives 0.5 s.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "  <key>maxParticles</key><integer>40</integer>\n"
         "  <key>duration</key><real>0.6</real>\n"
         "  <key>particleLifespan</key><real>0.5</real>\n"
         "  <key>emissionRate</key><real>80</real>\n"
         "  <key>positionType</key><integer>0</integer>\n"
         "</dict>\n</plist>\n";
}

bool endsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  // Only s is lowered, so tail must be given in lower case; "Ding.MP3" then matches ".mp3".
  return s.size() >= n && lower(s.substr(s.size() - n)) == tail;
}

// A quarter second of silence: MPEG-1 layer III frames, 32 kbit/s mono at 44.1 kHz, whose side
// information says no data, so every decoder plays nothing.
std::string silentMp3() {
  // A frame at these rates takes 144 * 32000 / 44100 = 104.49 bytes, cut to 104 without padding.
  // Each holds 1152 samples, so the ten frames below last about 0.26 s.
  std::string frame(104, '\0');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = '\x10';
  frame[3] = '\xC0';
  std::string out;
  for (int i = 0; i < 10; ++i) out += frame;
  return out;
}

// A tenth of a second of silence: 16-bit mono PCM at 8 kHz.
std::string silentWav() {
  const uint32_t samples = 800, data = samples * 2;
  // WAV numbers are little-endian, so the lowest byte goes first, whatever the machine's own
  // order.
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // 800 samples make 1600 data bytes. The RIFF size counts what follows its own field: 36 bytes of
  // header plus the data, 1636 here.
  return "RIFF" + u32(36 + data) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) +
         u16(16) + "data" + u32(data) + std::string(data, '\0');
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zv-assetgen MANIFEST SOURCE_DIR OUT_DIR\n");
    return 2;
  }
  std::string manifestPath = argv[1], src = argv[2], dst = argv[3];
  if (src.empty() || src.back() != '/') src += '/';
  if (dst.empty() || dst.back() != '/') dst += '/';
  std::string text;
  if (!readAll(manifestPath, text)) {
    fail("cannot read " + manifestPath);
    return 1;
  }
  zge::AssetManifest m;
  std::string err;
  if (!m.loadFromString(text, &err)) {
    fail(manifestPath + ":\n" + err);
    return 1;
  }
  if (!makeDirs(dst)) {
    fail("cannot make " + dst);
    return 1;
  }
  Output out(dst);
  std::set<std::string> present;
  // Copies first, because the steps below need to know which names the source folder has supplied.
  copyTree(src, "", out, present);

  std::set<std::string> names;  // every file this run will hold, to catch two things under one name
  // Returns true only for a name that is well formed and new in this run. Calls come before the
  // look at present, so copied files take part in the duplicate check too.
  auto claim = [&](const std::string& n) {
    if (!safeName(n)) {
      fail("unsafe file name '" + n + "'");
      return false;
    }
    if (!names.insert(n).second) {
      fail(n + " is both a sheet texture and a listed file");
      return false;
    }
    return true;
  };
  for (auto& sheet : m.sheets()) {
    std::vector<ManifestEntry> frames = m.sheetFrames(sheet);
    bool ok = claim(sheet) && claim(zge::AssetManifest::sheetTexture(sheet));
    // Frame names go into the plist and not onto the disk, so they are checked for form but not
    // claimed; one bad name holds back the whole sheet.
    for (auto& f : frames)
      if (!safeName(f.name)) ok = false, fail("unsafe frame name '" + f.name + "'");
    if (ok && !present.count(sheet) && !frames.empty()) writeSheet(sheet, frames, out);
  }
  for (auto& kv : m.entries()) {
    const ManifestEntry& e = kv.second;
    // Frames of a sheet stop at the first test and are not claimed, since writeSheet has dealt
    // with them.
    if (!e.sheet.empty() || !claim(e.name) || present.count(e.name)) continue;
    // A ".jpg" name gets PNG bytes: pictures are recognised by their bytes.
    if (cairo_surface_t* s = render(e)) {
      std::string png = pngBytes(s);
      cairo_surface_destroy(s);
      if (png.empty())
        fail(e.name + ": cannot encode");
      else
        out.write(e.name, png);
    }
  }
  for (auto& p : m.particles())
    if (claim(p) && !present.count(p)) out.write(p, particlePlist());
  // A sound type without a placeholder is only mentioned on stderr and does not fail the run; the
  // files below are treated alike.
  for (auto& s : m.sounds()) {
    if (!claim(s) || present.count(s)) continue;
    if (endsWith(s, ".mp3"))
      out.write(s, silentMp3());
    else if (endsWith(s, ".wav"))
      out.write(s, silentWav());
    else
      std::fprintf(stderr, "zv-assetgen: no placeholder for the sound %s; package the file in assets/\n", s.c_str());
  }
  for (auto& f : m.files()) {
    if (!claim(f) || present.count(f)) continue;
    if (endsWith(f, ".plist"))
      out.write(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict/>\n</plist>\n");
    else
      std::fprintf(stderr, "zv-assetgen: no placeholder for the file %s; package it in assets/\n", f.c_str());
  }
  // Stops before finish(), so after an error nothing old is removed, the previous file list stays
  // and the stamp is not renewed.
  if (g_failed) return 1;
  out.finish();
  if (!out.write(".stamp", "")) return 1;
  // Frees cairo's own caches before exit; it may only run once all surfaces and contexts are
  // destroyed.
  cairo_debug_reset_static_data();
  // finish() returns nothing, so a failure to write its list reaches the exit code only through
  // this flag.
  return g_failed ? 1 : 0;
}
