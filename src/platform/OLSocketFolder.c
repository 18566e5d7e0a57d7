/*
 * Picks the socket folder from the environment and reports failure rather than a truncated path.
 */
#include "platform/OLSocketFolder.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int OLSocketFolder(char *out, size_t size, int create)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        const int n = snprintf(out, size, "%s", runtime);
        return n > 0 && (size_t)n < size;
    }

    const char *tmp = getenv("TMPDIR");
    if (!tmp || !*tmp)
        tmp = "/tmp";
    size_t length = strlen(tmp);
    /* Drops trailing slashes but keeps a lone one: for user 1000, "/tmp//" gives "/tmp/1000". */
    while (length > 1 && tmp[length - 1] == '/')
        --length;
    const int n = snprintf(out, size, "%.*s/%lu", (int)length, tmp, (unsigned long)geteuid());
    if (n <= 0 || (size_t)n >= size)
        return 0;
    if (create && mkdir(out, 0700) != 0 && errno != EEXIST)
        return 0;
    /* A folder another user made (or a link to one) could hand our messages to them. */
    struct stat st;
    /* lstat() looks at a link itself instead of following it. Mode 0750 fails, as 0750 & 077 is
       050. */
    if (lstat(out, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return 0;
    return 1;
}
