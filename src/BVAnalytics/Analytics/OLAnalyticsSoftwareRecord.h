/*
 * Holds what one application run reports about itself: its identity, its environment, its start
 * and end, and its counters. The public constructor describes the current run, and a private one
 * lets fromJson() start blank. The class is a plain value holder without locking, so whoever
 * shares a record between threads must guard it, as OLAnalyticsReporter does.
 */
#pragma once

#include "BVAnalytics/Analytics/OLAnalyticsRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The one record of an application run: what runs where, and the run's counters.
class OLAnalyticsSoftwareRecord : public OLAnalyticsRecord {
public:
    // Queries the system and takes the current time as the start, so create it when the run
    // begins.
    OLAnalyticsSoftwareRecord();

    OLJsonObject toJson() const override;
    // Null when the value is not an object or a present member has the wrong kind.
    static std::shared_ptr<OLAnalyticsSoftwareRecord> fromJson(const OLJsonValue &json);

    // "macOS " and the three version numbers of a macOS system, always all three.
    static QString systemVersionText(int major, int minor, int patch);
    // The running system: on macOS as above, elsewhere the distribution's name and
    // version ("Debian GNU/Linux 12").
    static QString currentSystemVersion();
    // The language part of the first preferred language ("en-GB" gives "en"); "" for none.
    static QString languageCode(const QStringList &preferredLanguages);

    QString softwareId() const { return m_softwareId; }
    // OLAnalyticsReporter copies this id into login and polling-session records as it creates
    // them. A change made later does not reach those.
    void setSoftwareId(const QString &value) { m_softwareId = value; }
    QString softwareVersion() const { return m_softwareVersion; }
    void setSoftwareVersion(const QString &value) { m_softwareVersion = value; }
    QString osVersion() const { return m_osVersion; }
    void setOsVersion(const QString &value) { m_osVersion = value; }
    QString platform() const { return m_platform; }
    void setPlatform(const QString &value) { m_platform = value; }
    QString systemId() const { return m_systemId; }
    void setSystemId(const QString &value) { m_systemId = value; }
    // No value means that no version was reported, which differs from an empty text; decoding
    // never leaves it without a value.
    std::optional<QString> powerPointVersion() const { return m_powerPointVersion; }
    void setPowerPointVersion(const std::optional<QString> &value) { m_powerPointVersion = value; }
    QDateTime startTime() const { return m_startTime; }
    void setStartTime(const QDateTime &value) { m_startTime = value; }
    std::optional<QDateTime> endTime() const { return m_endTime; }
    // Passing no value marks the run as still open.
    void setEndTime(const std::optional<QDateTime> &value) { m_endTime = value; }
    QString language() const { return m_language; }
    void setLanguage(const QString &value) { m_language = value; }
    qint64 presentationsOpened() const { return m_presentationsOpened; }
    // This and the other counter setters store a total, not an increment. To count one event, read
    // the value and write it back plus one, under the same lock.
    void setPresentationsOpened(qint64 value) { m_presentationsOpened = value; }
    qint64 presentationsCreated() const { return m_presentationsCreated; }
    void setPresentationsCreated(qint64 value) { m_presentationsCreated = value; }
    qint64 brevanoPresentationsOpened() const { return m_brevanoPresentationsOpened; }
    void setBrevanoPresentationsOpened(qint64 value) { m_brevanoPresentationsOpened = value; }
    qint64 multipleChoiceInserts() const { return m_multipleChoiceInserts; }
    void setMultipleChoiceInserts(qint64 value) { m_multipleChoiceInserts = value; }
    qint64 shortAnswerInserts() const { return m_shortAnswerInserts; }
    void setShortAnswerInserts(qint64 value) { m_shortAnswerInserts = value; }
    qint64 wordCloudInserts() const { return m_wordCloudInserts; }
    void setWordCloudInserts(qint64 value) { m_wordCloudInserts = value; }
    qint64 numericResponseInserts() const { return m_numericResponseInserts; }
    void setNumericResponseInserts(qint64 value) { m_numericResponseInserts = value; }

private:
    // The tag selects a constructor that makes no system lookups. Both are private, so outside
    // code can't get a half-filled record.
    struct DecodingTag {};
    explicit OLAnalyticsSoftwareRecord(DecodingTag) {}

    // Generated for each new record and used by other records to refer to this run.
    QString m_softwareId;
    QString m_softwareVersion;
    QString m_osVersion;
    QString m_platform;
    QString m_systemId;
    // Stays unset in a new record until OLAnalyticsReporter::logPowerPointVersion() is called.
    std::optional<QString> m_powerPointVersion;
    QDateTime m_startTime;
    // Has no value while the run lasts; endLogging() sets it just before the upload.
    std::optional<QDateTime> m_endTime;
    QString m_language;
    // The initial zeros serve both constructors, so a blank record for decoding has defined
    // counters as well.
    qint64 m_presentationsOpened = 0;
    qint64 m_presentationsCreated = 0;
    // A part of m_presentationsOpened, not an addition to it.
    qint64 m_brevanoPresentationsOpened = 0;
    qint64 m_multipleChoiceInserts = 0;
    qint64 m_shortAnswerInserts = 0;
    // The reporter counts word clouds here and leaves them out of m_shortAnswerInserts, so the two
    // can be added without counting twice.
    qint64 m_wordCloudInserts = 0;
    qint64 m_numericResponseInserts = 0;
};

using OLAnalyticsSoftwareRecordPtr = std::shared_ptr<OLAnalyticsSoftwareRecord>;
