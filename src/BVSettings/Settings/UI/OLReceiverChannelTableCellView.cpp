/*
 * Offers one receiver's channels in a pop-up and passes a pick to the controller. setReceiver()
 * keeps the receiver and selects its channel; popUpChanged() later sends the picked number
 * together with that kept receiver, so a row must be given its receiver before a pick can name the
 * right one.
 */
#include "BVSettings/Settings/UI/OLReceiverChannelTableCellView.h"

#include "BVClikra/Clikra/OLClikraController.h"

#include <QComboBox>
#include <QHBoxLayout>

OLReceiverChannelTableCellView::OLReceiverChannelTableCellView(std::shared_ptr<OLClikraController> controller, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_channelPopUpButton = new QComboBox(this);
    m_channelPopUpButton->setObjectName(QStringLiteral("channelPopUpButton"));
    for (int channel = kFirstChannel; channel <= kLastChannel; ++channel)
        m_channelPopUpButton->addItem(QString::number(channel), channel);
    layout->addWidget(m_channelPopUpButton);
    setReceiver(OLCKReceiver());
    // Only the user's choice sends a channel; selecting the reported one does not.
    connect(m_channelPopUpButton, &QComboBox::activated, this, [this] { popUpChanged(m_channelPopUpButton); });
}

void OLReceiverChannelTableCellView::setReceiver(const OLCKReceiver &receiver)
{
    m_receiver = receiver;
    int index = m_channelPopUpButton->findData(int(receiver.channel));
    // A channel missing from the list is appended at the end: 120 lands at index 99, after the 99
    // standard items. A value such as -1 is not appended, so index stays -1 and nothing is
    // selected.
    if (index < 0 && receiver.channel >= 0 && receiver.channel <= std::numeric_limits<int>::max()) {
        m_channelPopUpButton->addItem(QString::number(receiver.channel), int(receiver.channel));
        index = m_channelPopUpButton->count() - 1;
    }
    m_channelPopUpButton->setCurrentIndex(index);
}

void OLReceiverChannelTableCellView::popUpChanged(QObject *sender)
{
    if (sender != m_channelPopUpButton || !m_controller)
        return;
    const QVariant tag = m_channelPopUpButton->currentData();
    // With no item selected the data is invalid, and toLongLong() would turn it into channel 0.
    if (!tag.isValid())
        return;
    m_controller->setChannel(tag.toLongLong(), m_receiver);
}
