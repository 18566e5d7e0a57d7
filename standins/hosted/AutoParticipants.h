#pragma once

#include <QJsonObject>

// Participants who answer every question by themselves (--simulated-participants N):
// the simulation run started when a question opens.
namespace AutoParticipants {

// The body of a simulation run for the question just opened: N devices ("participant-1"
// ... "participant-N") answering over about five seconds, in the question's kind,
// joining first unless they have joined already.
QJsonObject runFor(const QJsonObject &question, int devices, bool join, quint32 seed);

} // namespace AutoParticipants
