#pragma once

#include <QString>

// A per-user lock: a file in the message ports' socket folder, held with flock by one
// process at a time and released by the system however that process ends.
namespace OLUserLock {

// The add-in application's one-copy lock, named after its application group:
// "com.osterlin.Brevano-Web-Add-In.lock".
QString addInApplicationLock();

// Takes the lock for the rest of the process's life. True when this process holds it now,
// and also when no lock can be made at all (no usable folder): the caller then goes on.
bool claim(const QString &name);
// Whether another process holds the lock at this moment (false when nobody does or no
// lock can be made). Takes nothing: a lock that is free is left free.
bool heldElsewhere(const QString &name);

} // namespace OLUserLock
