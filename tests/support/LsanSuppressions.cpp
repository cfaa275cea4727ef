// fontconfig keeps its caches until the process ends; LeakSanitizer reads these suppressions
// at exit. Compiled into each test program itself, since nothing would pull it from a library.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
