// A library that notes each load in a file beside itself ("<its path>.ran",
// one line with the user id it ran as). Tests plant copies of it where a
// program would load one of the user's libraries (an OpenSSL provider, a
// character set converter) to see whether the program ran it.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace {

__attribute__((constructor)) void noteLoad()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&noteLoad), &info) == 0 || info.dli_fname == nullptr)
        return;
    char path[4096];
    if (std::snprintf(path, sizeof path, "%s.ran", info.dli_fname) >= static_cast<int>(sizeof path))
        return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "uid=%u\n", static_cast<unsigned>(getuid()));
        std::fclose(file);
    }
}

} // namespace
