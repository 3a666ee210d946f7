// The font libraries behind the picture renderer keep caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libfreetype.so\n"
         "leak:libcairo.so\n"
         "leak:libpixman\n";
}
