/*
 * Compares the number of collected messages with the number the acknowledgement announced.
 */
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessageBundle.h"

OLAtmosphereMessageBundle::OLAtmosphereMessageBundle(const std::shared_ptr<OLPXAcknowledgement> &acknowledgementMessage)
    : m_acknowledgementMessage(acknowledgementMessage)
{}

bool OLAtmosphereMessageBundle::isComplete() const
{
    const quint64 announced = m_acknowledgementMessage ? m_acknowledgementMessage->numberOfMessages() : 0;
    // Equality, not a minimum: one message beyond the announced count makes the bundle incomplete
    // again.
    return quint64(m_messages.size()) == announced;
}
