#include "BVSignIn/SignIn/OLSignInProgressViewController.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QVBoxLayout>

OLSignInProgressViewController::OLSignInProgressViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OLSignInProgressViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    m_progressText = new QLabel;
    m_progressText->setObjectName(QStringLiteral("progressText"));
    m_progressText->setAlignment(Qt::AlignCenter);
    m_progressText->setWordWrap(true);
    QPalette palette = m_progressText->palette();
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    m_progressText->setPalette(palette);
    QFont font = m_progressText->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    m_progressText->setFont(font);
    layout->addWidget(m_progressText);
    // A busy bar is Qt's spinning indicator: no range, moving while shown.
    m_progressIndicator = new QProgressBar;
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setFixedWidth(220);
    layout->addWidget(m_progressIndicator, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    viewDidLoad();
}

void OLSignInProgressViewController::viewDidLoad()
{
    m_progressText->clear();
    m_progressIndicator->hide();
}

void OLSignInProgressViewController::setProgressText(const QString &text)
{
    m_progressText->setText(text);
    m_progressIndicator->setVisible(!text.isEmpty());
}

bool OLSignInProgressViewController::isAnimating() const { return !m_progressIndicator->isHidden(); }
