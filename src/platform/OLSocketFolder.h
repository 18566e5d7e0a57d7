#pragma once

/* The one rule for the folder that holds the message port's socket files, in C so that
   OLSharedLib (which links only the C library) follows it too: $XDG_RUNTIME_DIR, else a
   folder named after the user ID in the temporary folder ($TMPDIR, else /tmp), which must
   be a real folder (no link) of this user's that no one else can enter. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the folder, NUL-terminated, into out. With create set, a missing private folder
   is made (mode 0700). 1 on success; 0 when there is no usable folder or it does not fit. */
int OLSocketFolder(char *out, size_t size, int create);

#ifdef __cplusplus
}
#endif
