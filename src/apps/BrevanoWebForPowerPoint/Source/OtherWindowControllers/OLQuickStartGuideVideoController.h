#pragma once

#include "DataObjects/QuickStartGuide/OLQuickStartGuideItem.h"
#include "OtherWindowControllers/OLQuickStartGuidePage.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QPushButton>
#include <QVideoWidget>
#include <QWidget>

#include <optional>

// The quick-start page of one topic: its video, playing from the start, and Back, which
// asks the parent container for the cards again. Without the topic's video file the
// player stays empty. Built into the library BrevanoWebForPowerPointVideo, which the guide
// loads when a topic is first opened (OLQuickStartGuidePage::create).
class OLQuickStartGuideVideoController : public OLQuickStartGuidePage {
    Q_OBJECT
public:
    explicit OLQuickStartGuideVideoController(const std::optional<OLQuickStartGuideItem> &item, QWidget *parent = nullptr);
    ~OLQuickStartGuideVideoController() override;

    std::optional<OLQuickStartGuideItem> quickStartGuideItem() const override { return m_quickStartGuideItem; }
    QVideoWidget *videoPlayerView() const { return m_videoPlayerView; }
    // Null while the player view is empty.
    QMediaPlayer *player() const { return m_player; }
    QPushButton *backButton() const { return m_backButton; }

    void buttonClicked(QObject *sender);

private:
    void viewDidLoad();
    void playWhenReady();

    std::optional<OLQuickStartGuideItem> m_quickStartGuideItem;
    QPointer<QVideoWidget> m_videoPlayerView;
    QPointer<QMediaPlayer> m_player;
    QPointer<QAudioOutput> m_audioOutput;
    QPointer<QPushButton> m_backButton;
    bool m_started = false;
};
