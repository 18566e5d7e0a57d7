#pragma once

#include "Router.h"

struct StandinState;

// The account server's sign-in pages as a browser sees them: the HTML form, its POST
// that sets the session cookies and redirects through "authenticate/continue" (as many
// hops as configured) to "authenticate/success", and the two ways a sign-in can go
// wrong: a page that fails to load (the connection is reset) and a sign-in whose
// cookies the gateway refuses.
namespace SignInPages {

// Routes for GET authenticate/device (browser), GET and POST authenticate/login and
// GET authenticate/continue; added after the REST device check.
void addRoutes(Router &router, StandinState &state);

} // namespace SignInPages
