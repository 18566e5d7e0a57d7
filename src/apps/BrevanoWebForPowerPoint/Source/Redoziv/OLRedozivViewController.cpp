#include "Redoziv/OLRedozivViewController.h"

#include <QWidget>

OLRedozivViewController::OLRedozivViewController() : m_view(std::make_unique<QWidget>())
{
    m_view->setObjectName(QStringLiteral("OLRedozivViewController"));
    m_view->resize(420, 44);
}

OLRedozivViewController::~OLRedozivViewController() = default;

void OLRedozivViewController::viewWillAppear() {}

void OLRedozivViewController::viewWillDisappear() {}
