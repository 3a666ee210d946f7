// Every frame, picture, sheet, particle file, sound and packaged file name the code spells out
// must be in the asset manifest, so a misspelt name fails here instead of showing the fallback
// picture on screen or playing nothing; and the asset folder the engine reads holds everything
// the manifest lists.
//
// What counts: a string literal in src/ (.cpp, .h, .inc) made only of letters, digits, '_',
// '-', '.' and '/' that ends in ".png" or ".jpg" (a frame or picture), ".plist" (a sheet, a
// particle file or another packaged file) or ".mp3", ".ogg", ".wav" (a sound). Names built at
// run time (format strings, concatenations) are not seen. A line that names a file which is not
// packaged (a downloaded file, a URL piece) says so with the comment "manifest:skip".
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Nodes.h"
#include "platform/engine/Picture.h"
#include "platform/engine/Plist.h"
#include "platform/engine/Storage.h"
#include "platform/engine/Texture.h"

namespace {

std::string projectRoot() {
  std::string f = __FILE__;
  // The last match is taken, so a parent folder with the same name does no harm. For
  // /p/tests/engine/X.cpp the root is /p/. A path without that part falls back to the current
  // folder.
  size_t at = f.rfind("tests/engine/");
  return at == std::string::npos ? std::string("./") : f.substr(0, at);
}

void listSources(const std::string& dir, std::vector<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  // A folder that cannot be opened adds nothing and raises no error, which is why the callers
  // assert that the list is not empty.
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // Following these two entries would make the recursion go round for ever.
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    if (e->d_type == DT_DIR) {
      listSources(path, out);
      continue;
    }
    for (const char* ext : {".cpp", ".h", ".inc"}) {
      size_t n = std::char_traits<char>::length(ext);
      // The name must be longer than the extension, so a file called just ".h" is not taken.
      if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) out.push_back(path);
    }
  }
  closedir(d);
}

std::vector<std::string> frameLiterals(const std::string& line) {
  // The quotes are part of the pattern, so the whole literal must be a plain name: one '%' or
  // space in it and nothing matches. The regex is static so that it is built once and not for each
  // source line.
  static const std::regex re("\"([A-Za-z0-9_./-]+\\.(png|jpg))\"");
  std::vector<std::string> out;
  // The mark silences the whole line, including any other names on it.
  if (line.find("manifest:skip") != std::string::npos) return out;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str());
  return out;
}

// Sheet, particle and other file literals (".plist") and sound literals, with their kind.
std::vector<std::pair<std::string, std::string>> assetLiterals(const std::string& line) {
  static const std::regex re("\"([A-Za-z0-9_./-]+\\.(plist|mp3|ogg|wav))\"");
  std::vector<std::pair<std::string, std::string>> out;
  if (line.find("manifest:skip") != std::string::npos) return out;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), re); it != std::sregex_iterator(); ++it)
    out.emplace_back((*it)[1].str(), (*it)[2].str() == "plist" ? "plist" : "sound");
  return out;
}

// A file that cannot be read gives an empty string, so a caller that needs the file has to notice
// this by other means.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(Manifest, ParsesCleanly) {
  std::ifstream in(projectRoot() + "assets/manifest.txt");
  ASSERT_TRUE(in.good()) << "assets/manifest.txt missing";
  std::stringstream ss;
  ss << in.rdbuf();
  std::string err;
  zge::AssetManifest m;
  // The messages of the parser are printed on failure, so the broken manifest line can be found
  // from the test output.
  EXPECT_TRUE(m.loadFromString(ss.str(), &err)) << err;
  EXPECT_NE(m.find("zv_logo_dengl.png"), nullptr);  // the fallback frame itself
  // The product is above zero only if neither size is zero, so an entry without an area is caught.
  for (auto& kv : m.entries()) EXPECT_GT(kv.second.width * kv.second.height, 0) << kv.first;
}

TEST(Manifest, RejectsMalformedLines) {
  zge::AssetManifest m;
  std::string err;
  // One text with several faults: parsing goes on after the first, so a single run reports them
  // all.
  EXPECT_FALSE(m.loadFromString("[sheet a.plist]\nx.png 10\ny.png 1 2\ny.png 3 4\n[bogus]\n", &err));
  EXPECT_NE(err.find("line 2"), std::string::npos);
  EXPECT_NE(err.find("listed twice"), std::string::npos);
  EXPECT_NE(err.find("unknown section"), std::string::npos);
  // The first y.png is kept although its duplicate is an error, while the line without a height
  // adds no entry.
  EXPECT_NE(m.find("y.png"), nullptr);
  EXPECT_EQ(m.find("x.png"), nullptr);
}

TEST(Manifest, ReadsSectionsAndAttributes) {
  zge::AssetManifest m;
  std::string err;
  // Covers each kind of section and has a second sheet after the others, which shows that a new
  // header simply changes where the following lines go.
  ASSERT_TRUE(m.loadFromString("[sheet a.plist]\nf.png 10 20 label=出牌\n[images]\nn.png 140 20 cell=10x20\n"
                               "c.png 60 30 text=底牌\n[particles]\np.plist\n[sounds]\ns.mp3\n[files]\nt.plist\n"
                               "[sheet b.plist]\ng.png 1 1\n",
                               &err))
      << err;
  EXPECT_EQ(m.sheets(), (std::vector<std::string>{"a.plist", "b.plist"}));
  EXPECT_EQ(m.particles(), std::vector<std::string>{"p.plist"});
  EXPECT_EQ(m.sounds(), std::vector<std::string>{"s.mp3"});
  EXPECT_EQ(m.files(), std::vector<std::string>{"t.plist"});
  ASSERT_NE(m.find("f.png"), nullptr);
  EXPECT_EQ(m.find("f.png")->label, "出牌");
  EXPECT_EQ(m.find("f.png")->sheet, "a.plist");
  EXPECT_EQ(m.find("n.png")->cellWidth, 10);
  EXPECT_EQ(m.find("n.png")->cellHeight, 20);
  // A picture listed under [images] belongs to no sheet. The packaging test below uses the empty
  // sheet name to tell the two kinds apart.
  EXPECT_EQ(m.find("n.png")->sheet, "");
  EXPECT_EQ(m.find("c.png")->text, "底牌");
  EXPECT_EQ(m.find("g.png")->sheet, "b.plist");
  EXPECT_EQ(m.find("p.plist"), nullptr) << "a particle file is no picture";
  // The texture of a sheet is found by its name alone, with .plist replaced by .png.
  EXPECT_EQ(zge::AssetManifest::sheetTexture("a.plist"), "a.png");

  struct Bad {
    const char* text;
    const char* says;
  } bad[] = {
      {"x.png 10 10 cell=0x5\n", "bad attribute 'cell=0x5'"},
      {"x.png 10 10 cell=5\n", "bad attribute"},
      {"x.png 10 10 colour=red\n", "bad attribute 'colour=red'"},
      {"x.png 10 10 text=\n", "bad attribute"},
      {"[sounds]\na.mp3 b.mp3\n", "expected one file name"},
      {"[sounds]\na.mp3\n[files]\na.mp3\n", "a.mp3 listed twice"},
      {"[images]\na.png 1 1\n[particles]\na.png\n", "a.png listed twice"},
      {"[sheet ]\n", "unknown section"},
  };
  // The last cases show that names must be unique across sections and not just within one: a.mp3
  // as both a sound and a file is refused. The messages quote the offending attribute or name.
  for (auto& b : bad) {
    zge::AssetManifest bm;
    std::string e;
    EXPECT_FALSE(bm.loadFromString(b.text, &e)) << b.text;
    EXPECT_NE(e.find(b.says), std::string::npos) << b.text << " said: " << e;
  }
}

TEST(Manifest, LiteralRule) {
  EXPECT_EQ(frameLiterals("f(\"a_b-1.png\", \"dir/c.jpg\")"), (std::vector<std::string>{"a_b-1.png", "dir/c.jpg"}));
  // '%' is outside the allowed characters, so a format string is not taken for a file name.
  EXPECT_TRUE(frameLiterals("sprintf(buf, \"card_%d.png\", n)").empty());
  EXPECT_TRUE(frameLiterals("\"x.png\" // manifest:skip").empty());
  EXPECT_TRUE(frameLiterals("\"notes.txt\"").empty());
  using Found = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(assetLiterals("load(\"common.plist\"); play(\"a_b.mp3\", \"c.ogg\", \"d/e.wav\")"),
            (Found{{"common.plist", "plist"}, {"a_b.mp3", "sound"}, {"c.ogg", "sound"}, {"d/e.wav", "sound"}}));
  EXPECT_TRUE(assetLiterals("\"%s.mp3\"").empty());
  EXPECT_TRUE(assetLiterals("\"x.plist\" // manifest:skip").empty());
  // A picture is left to the other function, and .mp4 is none of the listed extensions.
  EXPECT_TRUE(assetLiterals("\"a.png\" \"b.mp4\"").empty());
}

TEST(Manifest, EveryFrameNameInTheCodeIsListed) {
  std::string root = projectRoot();
  std::ifstream in(root + "assets/manifest.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  zge::AssetManifest m;
  m.loadFromString(ss.str());
  std::vector<std::string> files;
  listSources(root + "src", files);
  // Without this, a wrong root would leave nothing to scan and the test would pass for no reason.
  ASSERT_FALSE(files.empty());
  std::set<std::string> missing;
  for (auto& f : files) {
    std::ifstream src(f);
    std::string line;
    int no = 0;
    while (std::getline(src, line)) {
      ++no;
      for (auto& name : frameLiterals(line))
        if (!m.find(name)) missing.insert(name + "  (" + f.substr(root.size()) + ":" + std::to_string(no) + ")");
    }
  }
  // All missing names are gathered first and printed together, each with its file and line, so one
  // run shows everything there is to correct. The set keeps the list sorted.
  std::string list;
  for (auto& s : missing) list += "  " + s + "\n";
  EXPECT_TRUE(missing.empty()) << "frame names not in assets/manifest.txt:\n" << list;
}

TEST(Manifest, EverySheetParticleSoundAndFileNameInTheCodeIsListed) {
  std::string root = projectRoot();
  zge::AssetManifest m;
  m.loadFromString(readText(root + "assets/manifest.txt"));
  std::vector<std::string> files;
  listSources(root + "src", files);
  ASSERT_FALSE(files.empty());
  std::set<std::string> missing;
  int seen = 0;
  for (auto& f : files) {
    std::ifstream src(f);
    std::string line;
    int no = 0;
    while (std::getline(src, line)) {
      ++no;
      for (auto& [name, kind] : assetLiterals(line)) {
        ++seen;
        // A sound has to be in the sound list, but a .plist name does not tell its use, so any of
        // the three other lists will do.
        bool listed = kind == "sound" ? contains(m.sounds(), name)
                                      : contains(m.sheets(), name) || contains(m.particles(), name) ||
                                            contains(m.files(), name);
        if (!listed) missing.insert(name + "  (" + f.substr(root.size()) + ":" + std::to_string(no) + ")");
      }
    }
  }
  // Guards against a pattern that no longer matches anything, which would leave the list of
  // missing names empty.
  EXPECT_GT(seen, 0) << "the code names sounds and packaged files";
  std::string list;
  for (auto& s : missing) list += "  " + s + "\n";
  EXPECT_TRUE(missing.empty()) << "sheet, particle, sound or file names not in assets/manifest.txt:\n" << list;
}

// The asset folder the engine reads (the build's, drawn from the manifest) holds every listed
// thing, and the engine's own loaders find it as a real picture of the listed size.
TEST(Manifest, EveryListedAssetIsPackaged) {
  std::string assets = zge::FileUtils::defaultAssetRoot();
  // When the asset root is the project's own assets folder, no built folder is in use, and the
  // checks for drawn pictures would have nothing to work on.
  if (!zge::Picture::available() || assets == projectRoot() + "assets/")
    GTEST_SKIP() << "built without cairo: no placeholder art is drawn";
  auto* fu = zge::FileUtils::getInstance();
  fu->setAssetRoot(assets);
  // Compared inside EXPECT_TRUE so that a difference does not print both manifests in full.
  EXPECT_TRUE(readText(assets + "manifest.txt") == readText(projectRoot() + "assets/manifest.txt"))
      << "the asset folder " << assets << " holds an old manifest: build the zv_assets target";
  zge::AssetManifest* m = zge::AssetManifest::getInstance();
  // The shared manifest may have been loaded from another root, so it is read again after the
  // asset root is set.
  m->reload();
  ASSERT_FALSE(m->entries().empty());
  auto* frames = zge::SpriteFrameCache::getInstance();
  // The sheets are loaded first because the loop over the entries looks up their frames by name in
  // the same cache.
  for (auto& sheet : m->sheets()) {
    EXPECT_TRUE(fu->isFileExist(assets + sheet)) << sheet;
    EXPECT_TRUE(frames->addSpriteFramesWithFile(sheet)) << sheet;
  }
  for (auto& kv : m->entries()) {
    const zge::ManifestEntry& e = kv.second;
    zge::Size listed(e.width, e.height);
    if (!e.sheet.empty()) {
      zge::SpriteFrame* f = frames->spriteFrameByName(e.name);
      ASSERT_NE(f, nullptr) << e.name;
      ASSERT_NE(f->getTexture(), nullptr) << e.name;
      EXPECT_FALSE(f->getTexture()->isPlaceholder()) << e.name << " is not in " << e.sheet;
      EXPECT_EQ(f->getOriginalSize(), listed) << e.name;
      zge::Size t = f->getTexture()->getContentSize();
      const zge::Rect& r = f->getRect();
      // A frame that reached past the edge of its texture would show the wrong pixels although its
      // size is right.
      EXPECT_TRUE(r.getMinX() >= 0 && r.getMinY() >= 0 && r.getMaxX() <= t.width && r.getMaxY() <= t.height)
          << e.name << " lies outside its sheet";
    } else {
      // A picture without a sheet is a file of its own and goes through the texture cache, with
      // the same two checks for the placeholder and the size.
      zge::Texture2D* t = zge::TextureCache::getInstance()->addImage(e.name);
      ASSERT_NE(t, nullptr) << e.name;
      EXPECT_FALSE(t->isPlaceholder()) << e.name << " is not packaged";
      EXPECT_EQ(t->getContentSize(), listed) << e.name;
    }
  }
  for (auto& p : m->particles()) {
    zge::ParticleSystemQuad* ps = zge::ParticleSystemQuad::create(p);
    EXPECT_NE(ps, nullptr) << p;
    if (ps) {
      // A particle file that loads but emits nothing would draw nothing, so the rate is checked
      // too.
      EXPECT_GT(ps->getEmissionRate(), 0) << p;
    }
  }
  for (auto& s : m->sounds()) {
    std::string bytes;
    ASSERT_TRUE(fu->readFile(assets + s, bytes, 64u << 20)) << s << " is not packaged";
    // Stops here for a very short file, because the checks below read the first bytes by index.
    ASSERT_GE(bytes.size(), 4u) << s;
    // An MPEG file starts with an ID3 tag or directly with a frame, whose first 11 bits are all
    // set: FF, then a byte such as FB, where FB & E0 is E0.
    bool mpeg = bytes.compare(0, 3, "ID3") == 0 ||
                (static_cast<uint8_t>(bytes[0]) == 0xFF && (static_cast<uint8_t>(bytes[1]) & 0xE0) == 0xE0);
    bool known = mpeg || bytes.compare(0, 4, "RIFF") == 0 || bytes.compare(0, 4, "OggS") == 0;
    EXPECT_TRUE(known) << s << " is no sound file";
  }
  for (auto& f : m->files()) {
    std::string bytes;
    EXPECT_TRUE(fu->readFile(assets + f, bytes)) << f << " is not packaged";
    zge::PlistValue v;
    // Other packaged files only have to be readable; those named .plist must also parse.
    if (f.size() > 6 && f.compare(f.size() - 6, 6, ".plist") == 0) {
      EXPECT_TRUE(zge::parsePlist(bytes, v)) << f;
    }
  }
}

}  // namespace
