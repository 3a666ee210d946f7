// Writes the GB2312-to-Unicode table (87 rows x 94 columns) as C++ source, asking the C
// library's iconv for every cell, so the table is never typed by hand. Unmapped cells are 0.
// Built and run at build time; its file extension keeps it out of the library's source glob.
#include <iconv.h>

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  iconv_t cd = iconv_open("UCS-4LE", "GB2312");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open GB2312");
    return 1;
  }
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  int mapped = 0;
  std::fprintf(f, "// Generated from iconv at build time. Row r, column c: the GB2312 bytes 0xA1+r, 0xA1+c.\n");
  std::fprintf(f, "static const uint16_t kGb2312ToUnicode[87][94] = {\n");
  for (int row = 0; row < 87; ++row) {
    std::fprintf(f, "  {");
    for (int col = 0; col < 94; ++col) {
      char in[2] = {static_cast<char>(0xA1 + row), static_cast<char>(0xA1 + col)};
      unsigned char out[8] = {};
      char* src = in;
      size_t srcLeft = 2;
      char* dst = reinterpret_cast<char*>(out);
      size_t dstLeft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      uint32_t cp = 0;
      if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0 &&
          dstLeft == sizeof out - 4) {
        cp = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
        if (cp > 0xFFFF) cp = 0;
      }
      if (cp) ++mapped;
      std::fprintf(f, "%s0x%04X", col ? "," : "", static_cast<unsigned>(cp));
    }
    std::fprintf(f, "},\n");
  }
  std::fprintf(f, "};\n");
  iconv_close(cd);
  if (std::fclose(f) != 0 || mapped < 7000) {
    std::fprintf(stderr, "GB2312 table incomplete (%d cells)\n", mapped);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
