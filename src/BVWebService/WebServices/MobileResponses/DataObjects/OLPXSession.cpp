/*
 * Stamps each new session record with the clock's current time.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXSession.h"

#include "platform/OLClock.h"

OLPXSession::OLPXSession() : startTime(OLClock::now()) {}
