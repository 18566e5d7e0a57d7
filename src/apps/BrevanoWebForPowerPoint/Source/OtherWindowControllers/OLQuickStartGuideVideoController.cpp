/*
 * Plays a topic's video on a page with a Back button, and registers itself as the guide's page
 * when its library loads. viewDidLoad() sets up the player and its source, and playWhenReady()
 * starts it once, when the media status allows. Back stops the player and asks the surrounding
 * container for the cards.
 */
#include "OtherWindowControllers/OLQuickStartGuideVideoController.h"

#include "OtherWindowControllers/OLQuickStartContainerController.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "platform/OLLocalizedString.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {
// Loading this library makes its page the one the guide opens for a topic.
const bool g_registered = [] {
    // Runs as a static initialiser while the library is being loaded; the constant exists only to
    // make that happen.
    OLQuickStartGuidePage::setFactory([](const std::optional<OLQuickStartGuideItem> &item) -> OLQuickStartGuidePage * {
        return new OLQuickStartGuideVideoController(item);
    });
    return true;
}();
} // namespace

OLQuickStartGuideVideoController::OLQuickStartGuideVideoController(const std::optional<OLQuickStartGuideItem> &item,
                                                                   QWidget *parent)
    : OLQuickStartGuidePage(parent), m_quickStartGuideItem(item)
{
    setObjectName(QStringLiteral("quickStartGuideVideoController"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, OLColor::customViewBackground());
    setPalette(colours);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    m_videoPlayerView = new QVideoWidget(this);
    m_videoPlayerView->setObjectName(QStringLiteral("videoPlayerView"));
    m_videoPlayerView->setMinimumSize(320, 180);
    QPalette black = m_videoPlayerView->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_videoPlayerView->setPalette(black);
    m_videoPlayerView->setAutoFillBackground(true);
    layout->addWidget(m_videoPlayerView, 1);
    auto cell = std::make_shared<OLThemeButtonCell>();
    auto *back = new OLButton(cell, this);
    back->setFont(cell->titleFont());
    back->setText(OLLocalizedString("Back", "button text"));
    back->setMinimumSize(80, 28);
    m_backButton = back;
    m_backButton->setObjectName(QStringLiteral("backButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_backButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_backButton, &QPushButton::clicked, this, [this] { buttonClicked(m_backButton); });
    viewDidLoad();
}

OLQuickStartGuideVideoController::~OLQuickStartGuideVideoController()
{
    // The base class destructors delete the player and the video widget as children; stopping here
    // ends playback while both still exist.
    if (m_player)
        m_player->stop();
}

void OLQuickStartGuideVideoController::viewDidLoad()
{
    // A missing item and an item without a video end alike: no player is made, m_player stays null
    // and the page shows a black area with its Back button.
    const std::optional<QUrl> url = m_quickStartGuideItem ? m_quickStartGuideItem->videoURL() : std::nullopt;
    if (!url)
        return;
    m_player = new QMediaPlayer(this);
    m_audioOutput = new QAudioOutput(this);
    m_player->setAudioOutput(m_audioOutput);
    m_player->setVideoOutput(m_videoPlayerView);
    // A play() straight after setSource() can leave GStreamer pre-rolled with nothing on the
    // screen: the video starts once its media has loaded.
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus) { playWhenReady(); });
    // Set after the connection, so a status change during this call is not missed.
    m_player->setSource(*url);
    // Covers a status that is already good enough; m_started keeps this call and the signal from
    // starting the video twice.
    playWhenReady();
}

void OLQuickStartGuideVideoController::playWhenReady()
{
    // Later status changes, such as the one at the end of the video, stop here, so the video does
    // not start over.
    if (!m_player || m_started)
        return;
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    // Either status will do: LoadingMedia returns and waits for the next change, LoadedMedia goes
    // on to play().
    if (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia)
        return;
    // Set before play(), which can change the media status and so come back into this method.
    m_started = true;
    m_player->play();
}

void OLQuickStartGuideVideoController::buttonClicked(QObject *)
{
    // The video stops with its page; the container keeps nothing playing behind the cards.
    if (m_player)
        m_player->stop();
    // Set even if the video never began: media that finishes loading after Back would otherwise
    // start playing behind the cards.
    m_started = true;
    // Outside a container there is nowhere to go back to, and the click only stops the video.
    if (auto *container = OLQuickStartContainerController::containerOf(this))
        container->performSegue(QString::fromLatin1(OLQuickStartContainerController::kShowGuide), QVariant());
}
