#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QHttpServer;
class QLocalServer;
class QLocalSocket;
class SlideShowWindow;

// Plays PowerPoint with the add-in loaded: keeps a deck, runs the macro calls and plain
// scripts that the osascript stand-in forwards, answers request macros with add-in
// messages over the channel SetUseSocket chose (the relay from SetPaths, or OLSharedLib
// loaded as the add-in loads it), and takes a test's commands on an HTTP control
// service (see README.md).
class PowerPointStandin : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString bundlePath; // the application path scripts tell
        QString sharedLibraryPath; // empty: the copy in the configured Osterlin folder
        bool eventsSupported = false;
    };

    explicit PowerPointStandin(const Options &options, QObject *parent = nullptr);
    ~PowerPointStandin() override;

    // Listens for scripts on the bundle's local socket; false on failure.
    bool startScripts(QString *error);
    // The control service on 127.0.0.1; its port, 0 on failure.
    quint16 startControl();

    // Called with true once PowerPoint runs and with false when it quits. Announcing the
    // application to the platform's workspace layer (running, activatable) plugs in here.
    void setWorkspaceAnnouncer(std::function<void(bool running)> announcer) { m_workspaceAnnouncer = std::move(announcer); }
    void announceRunning(bool running);
    // Called whenever PowerPoint comes to the front: told to activate, launched by the
    // registration, or clicked by the presenter (POST /activate).
    void setActivationReporter(std::function<void()> reporter) { m_activationReporter = std::move(reporter); }

private:
    struct Reply {
        bool ok = true;
        QString error;
        bool hasOutput = false;
        QString output;
    };

    void scriptConnection();
    void comeToFront();
    QByteArray answerScriptText(const QJsonObject &request);
    Reply handleScript(const QJsonObject &request);
    Reply handleMacro(const QString &name, const QStringList &parameters, QJsonObject &entry);

    // Messages to the add-in application.
    void sendMessage(int messageID, const QString &payload);
    bool sendOverRelay(int messageID, const QString &payload, QString *result);
    bool sendOverSocket(int messageID, const QString &payload, QString *result);

    void sendSlideInfo(const QString &action);
    void sendSelectedSlides();
    void sendPresentationInfo(const QString &action);
    void sendThemeColors(const QString &action);
    void sendRefresh(const QString &action);
    void sendBetaSlides();
    void sendResultSlides();
    QString slideDataPayload(const QJsonObject &slide) const;

    // The deck.
    int slideIndexForGuid(const QString &guid) const; // 0-based, -1 when none
    QJsonObject *slideForGuid(const QString &guid);
    QJsonObject currentSlide() const;
    static QJsonObject normalizedSlide(const QJsonObject &slide);
    static QString wireGuid(const QString &guid);
    void loadDeck(const QJsonObject &deck);
    QJsonObject state() const;
    void moveInShow(int delta);
    void updateShowWindow();
    QRect slideShowBounds() const;

    // A picture the add-in draws is a PNG; the image of a new hot-spot slide may be any
    // image file PowerPoint inserts (anyImage).
    void checkPicture(const QString &path, bool anyImage, QJsonObject &entry, Reply &reply);

    QJsonObject control(const QString &method, const QString &path, const QJsonObject &body, int *status);

    Options m_options;
    QLocalServer *m_scripts = nullptr;
    QHttpServer *m_control = nullptr;
    SlideShowWindow *m_window = nullptr;
    std::function<void(bool)> m_workspaceAnnouncer;
    std::function<void()> m_activationReporter;
    void *m_sharedLibrary = nullptr;
    using SendMessageSocketFunction = int (*)(qint32, int, const char *);
    SendMessageSocketFunction m_sendMessageSocket = nullptr;

    // Deck state.
    QList<QJsonObject> m_slides;
    QJsonArray m_resultSlides;
    QJsonArray m_betaSlides;
    QStringList m_selection;
    int m_currentSlide = 0; // 1-based, 0: none
    QJsonArray m_themeColors;
    qint64 m_labelColor = 0;
    QJsonObject m_presentationInfo;
    bool m_eventsSupported = false;

    // What the add-in was told.
    bool m_channelSet = false;
    bool m_useSocket = false;
    int m_socketPort = 0;
    QString m_relayPath;
    QString m_hotSpotImagesPath;
    QStringList m_shapeLabels;
    QJsonArray m_productInfo;
    QString m_addInPath;
    QString m_registrationForm;
    qint64 m_countdownRemaining = -1;

    // Windows and the show.
    bool m_slideShowRunning = false;
    bool m_presenterView = false;
    bool m_presentationHidden = false;
    QRect m_slideShowBounds;
    QJsonArray m_documentWindowBounds;
    int m_activations = 0;

    QJsonArray m_log; // one entry per script, decoded
    QJsonArray m_sent; // every message sent, with its channel and result
};
