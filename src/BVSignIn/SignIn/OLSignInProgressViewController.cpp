/*
 * Builds a centred column of text and indicator, and lets the text alone drive the animation:
 * setProgressText() starts the indicator for a text and stops it for an empty one.
 */
#include "BVSignIn/SignIn/OLSignInProgressViewController.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QVBoxLayout>

OLSignInProgressViewController::OLSignInProgressViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OLSignInProgressViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    // This stretch and the equal one at the end share the spare height, which keeps the pair in
    // the vertical middle.
    layout->addStretch(1);
    m_progressText = new QLabel;
    m_progressText->setObjectName(QStringLiteral("progressText"));
    m_progressText->setAlignment(Qt::AlignCenter);
    m_progressText->setWordWrap(true);
    QPalette palette = m_progressText->palette();
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    m_progressText->setPalette(palette);
    QFont font = m_progressText->font();
    // Relative to the inherited font, so a 10 point default becomes 12 points.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    m_progressText->setFont(font);
    layout->addWidget(m_progressText);
    m_progressIndicator = new OLSpinningIndicator(this, 32);
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    layout->addSpacing(12);
    layout->addWidget(m_progressIndicator, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Has to come last: it uses both the label and the indicator, which exist only from here on.
    viewDidLoad();
}

void OLSignInProgressViewController::viewDidLoad()
{
    m_progressText->clear();
    m_progressIndicator->stopAnimation();
}

void OLSignInProgressViewController::setProgressText(const QString &text)
{
    m_progressText->setText(text);
    if (text.isEmpty())
        m_progressIndicator->stopAnimation();
    else
        m_progressIndicator->startAnimation();
}

bool OLSignInProgressViewController::isAnimating() const { return m_progressIndicator->isAnimating(); }
