// Every frame or picture name the code spells out must be in the asset manifest, so a misspelt
// name fails here instead of showing the fallback picture on screen.
//
// What counts: a string literal in src/ (.cpp, .h, .inc) made only of letters, digits, '_',
// '-', '.' and '/' that ends in ".png" or ".jpg". Names built at run time (format strings,
// concatenations) are not seen. A line that names a picture which is not packaged (a downloaded
// file, a URL piece) says so with the comment "manifest:skip".
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Storage.h"
#include "platform/engine/Texture.h"

namespace {

std::string projectRoot() {
  std::string f = __FILE__;
  size_t at = f.rfind("tests/engine/");
  return at == std::string::npos ? std::string("./") : f.substr(0, at);
}

void listSources(const std::string& dir, std::vector<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    if (e->d_type == DT_DIR) {
      listSources(path, out);
      continue;
    }
    for (const char* ext : {".cpp", ".h", ".inc"}) {
      size_t n = std::char_traits<char>::length(ext);
      if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) out.push_back(path);
    }
  }
  closedir(d);
}

std::vector<std::string> frameLiterals(const std::string& line) {
  static const std::regex re("\"([A-Za-z0-9_./-]+\\.(png|jpg))\"");
  std::vector<std::string> out;
  if (line.find("manifest:skip") != std::string::npos) return out;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str());
  return out;
}

TEST(Manifest, ParsesCleanly) {
  std::ifstream in(projectRoot() + "assets/manifest.txt");
  ASSERT_TRUE(in.good()) << "assets/manifest.txt missing";
  std::stringstream ss;
  ss << in.rdbuf();
  std::string err;
  zge::AssetManifest m;
  EXPECT_TRUE(m.loadFromString(ss.str(), &err)) << err;
  EXPECT_NE(m.find("zv_logo_dengl.png"), nullptr);  // the fallback frame itself
  for (auto& kv : m.entries()) EXPECT_GT(kv.second.width * kv.second.height, 0) << kv.first;
}

TEST(Manifest, RejectsMalformedLines) {
  zge::AssetManifest m;
  std::string err;
  EXPECT_FALSE(m.loadFromString("[sheet a.plist]\nx.png 10\ny.png 1 2\ny.png 3 4\n[bogus]\n", &err));
  EXPECT_NE(err.find("line 2"), std::string::npos);
  EXPECT_NE(err.find("listed twice"), std::string::npos);
  EXPECT_NE(err.find("unknown section"), std::string::npos);
  EXPECT_NE(m.find("y.png"), nullptr);
  EXPECT_EQ(m.find("x.png"), nullptr);
}

TEST(Manifest, LiteralRule) {
  EXPECT_EQ(frameLiterals("f(\"a_b-1.png\", \"dir/c.jpg\")"), (std::vector<std::string>{"a_b-1.png", "dir/c.jpg"}));
  EXPECT_TRUE(frameLiterals("sprintf(buf, \"card_%d.png\", n)").empty());
  EXPECT_TRUE(frameLiterals("\"x.png\" // manifest:skip").empty());
  EXPECT_TRUE(frameLiterals("\"notes.txt\"").empty());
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
  std::string list;
  for (auto& s : missing) list += "  " + s + "\n";
  EXPECT_TRUE(missing.empty()) << "frame names not in assets/manifest.txt:\n" << list;
}

}  // namespace
