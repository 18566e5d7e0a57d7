#pragma once

#include "BVClikra/Clikra/Messages/Receiver/OLCKReceiver.h"

#include <QWidget>

#include <memory>

class OLClikraController;
class QComboBox;

// The channel cell of a receiver row: a pop-up of channels whose item tags are the
// channel numbers. A choice asks the clicker link to move the receiver; the row keeps
// showing what the helper reports until the next reload.
class OLReceiverChannelTableCellView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstChannel = 1;
    static constexpr int kLastChannel = 99;

    explicit OLReceiverChannelTableCellView(std::shared_ptr<OLClikraController> controller, QWidget *parent = nullptr);

    QComboBox *channelPopUpButton() const { return m_channelPopUpButton; }
    OLCKReceiver receiver() const { return m_receiver; }
    // Selects the item tagged with the receiver's channel (added when the list lacks it).
    void setReceiver(const OLCKReceiver &receiver);
    void popUpChanged(QObject *sender);

private:
    std::shared_ptr<OLClikraController> m_controller;
    QComboBox *m_channelPopUpButton = nullptr;
    OLCKReceiver m_receiver;
};
