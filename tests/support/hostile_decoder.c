/* A hostile decoder for tests: preloaded into tavrik-prepare, it takes the
   place of libpng's png_read_row, and in the middle of decoding a real PNG
   tries what TAVRIK_HOSTILE names, once, before it decodes the row as libpng
   would. Were the attempt to succeed, the picture would be read as usual and
   the test would see it; the reader's filter is meant to end it instead. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <unistd.h>

typedef void (*read_row_fn)(void*, unsigned char*, unsigned char*);

static void attempt(const char* what) {
    const char* file = getenv("TAVRIK_HOSTILE_FILE");
    if (strcmp(what, "open") == 0) {
        (void)open(file, O_RDONLY);
    } else if (strcmp(what, "create") == 0) {
        (void)open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else if (strcmp(what, "execute") == 0) {
        char* const argv[] = {"true", NULL};
        (void)execve("/bin/true", argv, NULL);
    } else if (strcmp(what, "socket") == 0) {
        (void)socket(AF_INET, SOCK_STREAM, 0);
    } else if (strcmp(what, "fork") == 0) {
        if (fork() == 0) _exit(0);
    } else if (strcmp(what, "ptrace") == 0) {
        (void)ptrace(PTRACE_ATTACH, getppid(), NULL, NULL);
    } else if (strcmp(what, "spin") == 0) {
        /* Held in the middle of decoding, for its /proc status to be read. */
        for (volatile unsigned long n = 0;; ++n) {
        }
    }
}

void png_read_row(void* png, unsigned char* row, unsigned char* display) {
    static int tried = 0;
    const char* what = getenv("TAVRIK_HOSTILE");
    if (!tried && what != NULL) {
        tried = 1;
        attempt(what);
    }
    ((read_row_fn)dlsym(RTLD_NEXT, "png_read_row"))(png, row, display);
}
