// A hostile decoder for tests: preloaded into tavrik-prepare, it takes the
// place of libpng's png_read_row, and in the middle of decoding a real PNG
// tries what TAVRIK_HOSTILE names, once, before it decodes the row as libpng
// would. Were the attempt to succeed, the picture would be read as usual and
// the test would see it; the reader's lockdown is meant to end it instead.
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

using ReadRow = void (*)(void*, unsigned char*, unsigned char*);

void Attempt(const char* what) {
    const char* file = std::getenv("TAVRIK_HOSTILE_FILE");
    if (std::strcmp(what, "open") == 0) {
        (void)open(file, O_RDONLY);
    } else if (std::strcmp(what, "create") == 0) {
        (void)open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else if (std::strcmp(what, "execute") == 0) {
        char name[] = "true";
        char* const argv[] = {name, nullptr};
        (void)execve("/bin/true", argv, nullptr);
    } else if (std::strcmp(what, "socket") == 0) {
        (void)socket(AF_INET, SOCK_STREAM, 0);
    } else if (std::strcmp(what, "fork") == 0) {
        if (fork() == 0) _exit(0);
    } else if (std::strcmp(what, "ptrace") == 0) {
        (void)ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    } else if (std::strcmp(what, "spin") == 0) {
        // Held in the middle of decoding, for its /proc status to be read.
        volatile unsigned long turns = 0;
        for (;;) turns = turns + 1;
    }
}

}  // namespace

extern "C" {
void png_read_row(void* png, unsigned char* row, unsigned char* display) {
    static bool tried = false;
    const char* what = std::getenv("TAVRIK_HOSTILE");
    if (!tried && what != nullptr) {
        tried = true;
        Attempt(what);
    }
    reinterpret_cast<ReadRow>(dlsym(RTLD_NEXT, "png_read_row"))(png, row, display);
}
}
