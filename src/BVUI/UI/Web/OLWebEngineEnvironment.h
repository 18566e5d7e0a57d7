#pragma once

// The web views' engine reads its sandbox switch and command-line flags once, when
// the first web page or profile is created. Every program linking this library gets
// prepare() at the start of its QCoreApplication; calling it again does nothing.
namespace OLWebEngineEnvironment {

// The sandbox stays on, except for the superuser (continuous integration runs as
// root, where the engine refuses to start sandboxed): only then is it turned off.
void prepare();
// Whether prepare() turned the sandbox off in this process.
bool sandboxDisabled();
// What prepare() does, for the given kind of user; answers whether the sandbox is off.
bool configure(bool superuser);

} // namespace OLWebEngineEnvironment
