#pragma once

// What a session creation came to.
enum class OLPXCreateSessionResult { success, sessionNotAvailable, unknownError };
