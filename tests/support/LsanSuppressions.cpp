// fontconfig keeps its caches, and RtMidi the ring buffers of its JACK ports, until the process
// ends; LeakSanitizer reads these suppressions at exit. Compiled into each test program (and
// the sanitised program) itself, since nothing would pull it from a library.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:jack_ringbuffer_create\n";
}
