// The program that makes the asset folder: real files win over placeholders, what a run no
// longer lists goes, and a bad manifest stops the build.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/engine/Picture.h"
#include "platform/engine/Storage.h"
#include "platform/engine/Texture.h"
#include "support/Fixture.h"

namespace {

class AssetGenTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    // The program sits beside the asset folder it made, in the build tree.
    program = zge::FileUtils::defaultAssetRoot() + "../tools/assetgen/zv-assetgen";
    struct stat st;
    // A build without picture support or without the program is no failure: skipping in SetUp also
    // keeps the test body from running.
    if (!zge::Picture::available() || ::stat(program.c_str(), &st) != 0)
      GTEST_SKIP() << "no placeholder art in this build";
    src = storage() + "src/";
    out = storage() + "out/";
    // Only the source folder is made here; the output folder is left to the program.
    ASSERT_TRUE(fu()->createDirectory(src));
  }
  static zge::FileUtils* fu() { return zge::FileUtils::getInstance(); }
  // Writes the manifest, runs the program on it and returns the status from std::system, zero for
  // success. The paths are quoted because they may hold spaces. Each run overwrites err.txt, so
  // err() gives the messages of the latest run.
  int run(const std::string& manifest) {
    EXPECT_TRUE(zge::FileUtils::writeFileAtomically(src + "manifest.txt", manifest));
    std::string cmd =
        "'" + program + "' '" + src + "manifest.txt' '" + src + "' '" + out + "' 2>'" + storage() + "err.txt'";
    return std::system(cmd.c_str());
  }
  std::string err() { return fu()->getStringFromFile(storage() + "err.txt"); }
  // Format and size of a picture of the output.
  bool picture(const std::string& name, int& w, int& h) {
    // Fails for a missing file as well as for one whose bytes are no PNG, whatever its extension.
    // The sizes come from the picture's own data and not from the manifest.
    std::string bytes;
    zge::ImageFormat f;
    return fu()->readFile(out + name, bytes) && zge::sniffImage(bytes, f, w, h) && f == zge::ImageFormat::Png;
  }
  std::string program, src, out;
};

TEST_F(AssetGenTest, DrawsWhatIsListedKeepsRealFilesAndDropsWhatIsNoLonger) {
  // A real picture in the source folder, of another size than a placeholder would have.
  std::string real;
  // The real picture is taken from the built asset folder and is saved under a name the manifest
  // lists, so the program finds it in the source folder.
  ASSERT_TRUE(fu()->readFile(zge::FileUtils::defaultAssetRoot() + "ui_blsz1.png", real));
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(src + "real.png", real));
  ASSERT_EQ(0, run("[sheet s.plist]\nf.png 30 20\n[images]\nnew.png 12 34\nold.png 5 5\nreal.png 210 20\n"
                   "[sounds]\nquiet.mp3\nquiet.wav\nlater.ogg\n[files]\nt.plist\n"))
      << err();
  int w = 0, h = 0;
  ASSERT_TRUE(picture("new.png", w, h));
  // Packs both sizes into one number, 12034, so a single check covers width and height.
  EXPECT_EQ(w * 1000 + h, 12 * 1000 + 34);
  EXPECT_EQ(fu()->getStringFromFile(out + "real.png"), real) << "the real picture is copied, not drawn over";
  EXPECT_TRUE(picture("s.png", w, h));
  EXPECT_NE(fu()->getStringFromFile(out + "s.plist").find("<key>f.png</key>"), std::string::npos);
  // FF FB opens an MPEG audio frame, and RIFF opens a WAV file: each placeholder has the format
  // its name promises.
  EXPECT_EQ(fu()->getStringFromFile(out + "quiet.mp3").substr(0, 2), "\xFF\xFB");
  EXPECT_EQ(fu()->getStringFromFile(out + "quiet.wav").substr(0, 4), "RIFF");
  EXPECT_FALSE(fu()->isFileExist(out + "later.ogg"));
  // A sound kind that cannot be made up is reported but does not fail the run, which returned zero
  // above.
  EXPECT_NE(err().find("no placeholder for the sound later.ogg"), std::string::npos) << err();
  EXPECT_TRUE(fu()->isFileExist(out + "t.plist"));
  EXPECT_TRUE(fu()->isFileExist(out + "manifest.txt"));
  EXPECT_TRUE(fu()->isFileExist(out + ".stamp"));

  // The second run uses the same output folder with a shorter list. What is still listed stays,
  // while the dropped picture, sheet and sound are deleted.
  ASSERT_EQ(0, run("[images]\nnew.png 12 34\nreal.png 210 20\n")) << err();
  EXPECT_TRUE(fu()->isFileExist(out + "new.png"));
  EXPECT_FALSE(fu()->isFileExist(out + "old.png")) << "no longer listed";
  EXPECT_FALSE(fu()->isFileExist(out + "s.plist"));
  EXPECT_FALSE(fu()->isFileExist(out + "quiet.mp3"));
}

TEST_F(AssetGenTest, ABadManifestFailsTheBuildWithTheReason) {
  struct Case {
    const char* manifest;
    const char* says;
  } cases[] = {
      {"[images]\nx.png 10\n", "expected 'name width height'"},
      {"[images]\nx.png 5000 10\n", "x.png: size must be whole pixels from 1 to 4096"},
      {"[images]\nx.png 10.5 10\n", "size must be whole pixels"},
      {"[images]\nx.png 10 10 cell=20x5\n", "atlas cell below a pixel or larger than the picture"},
      {"[images]\n../x.png 10 10\n", "unsafe file name '../x.png'"},
      {"[sheet s.plist]\na.png 1 1\n[images]\ns.png 2 2\n", "s.png is both a sheet texture and a listed file"},
  };
  // Each manifest breaks one rule: a missing height, a size out of range or not whole, a cell of
  // 20 in a picture 10 wide, a path that climbs out of the folder, and s.png claimed both by the
  // sheet s.plist and by the picture list.
  for (auto& c : cases) {
    EXPECT_NE(0, run(c.manifest)) << c.manifest;
    EXPECT_NE(err().find(c.says), std::string::npos) << c.manifest << " said: " << err();
    // No run in this test succeeds, so the stamp that marks a finished folder must not appear.
    EXPECT_FALSE(fu()->isFileExist(out + ".stamp")) << c.manifest;
  }
  // The output folder is out/ under the storage folder, so ../x.png would have ended up here.
  EXPECT_FALSE(fu()->isFileExist(storage() + "x.png")) << "nothing written outside the folder";
}

}  // namespace
