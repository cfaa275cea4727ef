// The text and drawing libraries under the GUI layer are not built for ThreadSanitizer: their
// own atomics and pools (cairo's stash of contexts, harfbuzz's and fontconfig's lazy tables,
// GLib's slices) are invisible to it, so their memory looks raced whenever two editor threads
// draw at once. Calls from these libraries are not watched; our code calling them still is.
extern "C" const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libgobject-2.0.so.0\n"
           "called_from_lib:libfontconfig.so.1\n"
           "called_from_lib:libfreetype.so.6\n"
           "called_from_lib:libharfbuzz.so.0\n"
           "called_from_lib:libpango-1.0.so.0\n"
           "called_from_lib:libpangoft2-1.0.so.0\n"
           "called_from_lib:libpangocairo-1.0.so.0\n"
           "called_from_lib:libcairo.so.2\n"
           "called_from_lib:libpixman-1.so.0\n";
}
