/*
 * Pairs a shared acknowledgement with the list of messages collected for it. Filling the list
 * checks nothing; the two are compared only when isComplete() is called.
 */
#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessage.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXAcknowledgement.h"

#include <QList>

#include <memory>

// The messages that a received acknowledgement announced, in arrival order.
class OLAtmosphereMessageBundle {
public:
    explicit OLAtmosphereMessageBundle(const std::shared_ptr<OLPXAcknowledgement> &acknowledgementMessage);

    const std::shared_ptr<OLPXAcknowledgement> &acknowledgementMessage() const { return m_acknowledgementMessage; }
    void setAcknowledgementMessage(const std::shared_ptr<OLPXAcknowledgement> &message) { m_acknowledgementMessage = message; }
    const QList<OLAtmosphereMessagePtr> &messages() const { return m_messages; }
    // Mutable access, so messages can be appended in place without copying the list through
    // setMessages().
    QList<OLAtmosphereMessagePtr> &messages() { return m_messages; }
    void setMessages(const QList<OLAtmosphereMessagePtr> &messages) { m_messages = messages; }

    // As many messages as announced (a missing acknowledgement announces none).
    bool isComplete() const;

private:
    // Shared, so setNumberOfMessages() on the same object changes the result of isComplete() here
    // too.
    std::shared_ptr<OLPXAcknowledgement> m_acknowledgementMessage;
    QList<OLAtmosphereMessagePtr> m_messages;
};
