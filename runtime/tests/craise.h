#ifndef QEL_RUNTIME_TESTS_CRAISE_H
#define QEL_RUNTIME_TESTS_CRAISE_H

/*
 * Checks for the C tests. A C caller cannot catch a raise: with no guarded block
 * open the process ends with "Program aborted with escapecode: N." and exit code N.
 * So a call that must raise runs in a child process whose end is read here.
 */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static int failures;

#define CHECK(cond)                                                          \
    do {                                                                     \
        if (!(cond)) {                                                       \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                      \
        }                                                                    \
    } while (0)

typedef void (*RaisingCall)(void);

/* True when call ends the process with error code, as a raise outside any guarded block does. */
static int raises(RaisingCall call, int code) {
    int out[2];
    if (pipe(out) != 0) return 0;
    fflush(NULL);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 2);
        close(out[0]);
        call();
        _exit(0);
    }
    close(out[1]);
    /* All of it is read, so that the child never blocks on a full pipe. */
    char text[256] = "";
    char chunk[256];
    size_t length = 0;
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof chunk)) > 0) {
        const size_t room = sizeof text - 1 - length;
        const size_t take = (size_t)n < room ? (size_t)n : room;
        memcpy(text + length, chunk, take);
        length += take;
    }
    text[length] = '\0';
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    char expected[64];
    snprintf(expected, sizeof expected, "Program aborted with escapecode: %d.", code);
    const int ok = WIFEXITED(status) && WEXITSTATUS(status) == (code & 0xff) && strstr(text, expected);
    if (!ok) fprintf(stderr, "expected %s, got exit status %d and \"%s\"\n", expected, status, text);
    return ok;
}

#endif
