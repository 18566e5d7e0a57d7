#pragma once

// The web views' engine reads its sandbox switch and command-line flags once, when
// the first web page or profile is created: call prepare() before that.
namespace OLWebEngineEnvironment {

// The sandbox stays on, except for the superuser (continuous integration runs as
// root, where the engine refuses to start sandboxed): only then is it turned off.
// Idempotent; main thread.
void prepare();
// Whether prepare() turned the sandbox off in this process.
bool sandboxDisabled();

} // namespace OLWebEngineEnvironment
