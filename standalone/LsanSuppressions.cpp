// Sanitised builds: fontconfig keeps its caches, and RtMidi the ring buffers of its JACK
// ports, until the process ends; the leak check at exit must not count them against the
// program. Compiled into the program itself, since nothing would pull it from a library.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:jack_ringbuffer_create\n";
}
