// Font and GL driver libraries keep caches for the life of the process; they are not ours. Every
// test program carries this list.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libfreetype.so\n"
         "leak:libcairo.so\n"
         "leak:libpixman\n"
         "leak:libEGL\n"
         "leak:libGLESv2\n"
         "leak:libGLdispatch\n"
         "leak:libgallium\n"
         "leak:libglapi\n"
         "leak:_dri.so\n"
         "leak:libLLVM\n";
}
