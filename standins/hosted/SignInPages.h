#pragma once

#include "Router.h"

struct StandinState;

// The account server's sign-in pages as a browser sees them: the HTML form (with a frame
// when configured), its POST that checks the password (a wrong one gets a 401 page), sets
// the session cookies and redirects through "authenticate/continue" (as many hops as
// configured, the first under another host name when configured) to
// "authenticate/success", and the ways a sign-in can go wrong: a page or a frame that
// fails to load (the connection is reset) and a sign-in whose cookies the gateway refuses.
namespace SignInPages {

// Routes for GET authenticate/device (browser), GET and POST authenticate/login,
// GET authenticate/continue and GET authenticate/frame; added after the REST device check.
void addRoutes(Router &router, StandinState &state);

} // namespace SignInPages
