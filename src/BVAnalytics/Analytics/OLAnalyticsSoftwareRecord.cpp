/*
 * Fills the record of one application run from the running system and converts it to and from
 * JSON. A new record looks up its own id, versions and start time, while decoding begins with an
 * empty one and takes each member from the JSON, with a fallback where it is absent. toJson() and
 * fromJson() must keep the same keys, or values are lost on the way back.
 */
#include "BVAnalytics/Analytics/OLAnalyticsSoftwareRecord.h"

#include "BVAnalytics/Analytics/OLAnalyticsCoding.h"
#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "platform/OLClock.h"
#include "platform/OLSystemInfo.h"

#include <QOperatingSystemVersion>

using namespace OLAnalyticsCoding;

// The platform text is the same on every system; the system actually running is named by
// m_osVersion. The end time and the PowerPoint version stay unset until someone supplies them.
OLAnalyticsSoftwareRecord::OLAnalyticsSoftwareRecord()
    : m_softwareId(OLString::stringWithNewUUID()), m_softwareVersion(OLBundleVersion::fullVersion()),
      m_osVersion(currentSystemVersion()), m_platform(QStringLiteral("MAC")), m_systemId(OLString::primaryMACAddress()),
      m_startTime(OLClock::now()), m_language(languageCode(OLSystemInfo::preferredLanguages()))
{}

QString OLAnalyticsSoftwareRecord::systemVersionText(int major, int minor, int patch)
{
    return QStringLiteral("macOS %1.%2.%3").arg(major).arg(minor).arg(patch);
}

QString OLAnalyticsSoftwareRecord::currentSystemVersion()
{
    const auto os = QOperatingSystemVersion::current();
    // Qt gives -1 for a version part it doesn't know, and qMax turns that into 0: 14, 2 and -1
    // become "macOS 14.2.0".
    if (os.type() == QOperatingSystemVersion::MacOS)
        return systemVersionText(qMax(os.majorVersion(), 0), qMax(os.minorVersion(), 0), qMax(os.microVersion(), 0));
    // Elsewhere the field names the system that runs: the distribution and its version.
    return OLSystemInfo::operatingSystemText();
}

QString OLAnalyticsSoftwareRecord::languageCode(const QStringList &preferredLanguages)
{
    // first() must not be called on an empty list.
    if (preferredLanguages.isEmpty())
        return QString();
    // Only a hyphen separates: "zh-Hans-CN" gives "zh", while "pt_BR" stays whole. Text without a
    // hyphen comes back unchanged.
    return preferredLanguages.first().split(QLatin1Char('-')).first();
}

OLJsonObject OLAnalyticsSoftwareRecord::toJson() const
{
    // Members that may be unset go through helpers that turn the optional into a JSON value; the
    // others are written directly.
    return {
        {QStringLiteral("software_id"), m_softwareId},
        {QStringLiteral("software_version"), m_softwareVersion},
        {QStringLiteral("os_version"), m_osVersion},
        {QStringLiteral("platform"), m_platform},
        {QStringLiteral("system_id"), m_systemId},
        {QStringLiteral("powerpoint_version"), optionalTextValue(m_powerPointVersion)},
        {QStringLiteral("start_time"), dateValue(m_startTime)},
        {QStringLiteral("end_time"), endDateValue(m_endTime)},
        {QStringLiteral("language"), m_language},
        {QStringLiteral("presentations_opened"), m_presentationsOpened},
        {QStringLiteral("presentations_created"), m_presentationsCreated},
        {QStringLiteral("brevano_presentations_opened"), m_brevanoPresentationsOpened},
        {QStringLiteral("multiple_choice_inserts"), m_multipleChoiceInserts},
        {QStringLiteral("short_answer_inserts"), m_shortAnswerInserts},
        {QStringLiteral("word_cloud_inserts"), m_wordCloudInserts},
        {QStringLiteral("numeric_response_inserts"), m_numericResponseInserts},
    };
}

std::shared_ptr<OLAnalyticsSoftwareRecord> OLAnalyticsSoftwareRecord::fromJson(const OLJsonValue &json)
{
    // The reader remembers a member of the wrong kind while reading goes on, so one ok() at the
    // end settles the result for all of them.
    Reader in(json);
    // std::make_shared can't reach the private constructor, hence the plain new.
    std::shared_ptr<OLAnalyticsSoftwareRecord> record(new OLAnalyticsSoftwareRecord(DecodingTag{}));
    // A missing id is replaced by a fresh one, so such a record gets a different id each time it
    // is decoded.
    record->m_softwareId = in.text(QStringLiteral("software_id"), OLString::stringWithNewUUID());
    record->m_softwareVersion = in.text(QStringLiteral("software_version"), OLBundleVersion::fullVersion());
    record->m_osVersion = in.text(QStringLiteral("os_version"), QString());
    record->m_platform = in.text(QStringLiteral("platform"), QString());
    record->m_systemId = in.text(QStringLiteral("system_id"), QString());
    // Unlike a new record, a decoded one always holds a version text.
    record->m_powerPointVersion = in.text(QStringLiteral("powerpoint_version"), QString());
    // A missing start time becomes the time of decoding, whereas a missing end time stays unset.
    record->m_startTime = in.date(QStringLiteral("start_time")).value_or(OLClock::now());
    record->m_endTime = in.date(QStringLiteral("end_time"));
    record->m_language = in.text(QStringLiteral("language"), QString());
    // Missing counters count as zero, so a document without them still decodes.
    record->m_presentationsOpened = in.integer(QStringLiteral("presentations_opened"), 0);
    record->m_presentationsCreated = in.integer(QStringLiteral("presentations_created"), 0);
    record->m_brevanoPresentationsOpened = in.integer(QStringLiteral("brevano_presentations_opened"), 0);
    record->m_multipleChoiceInserts = in.integer(QStringLiteral("multiple_choice_inserts"), 0);
    record->m_shortAnswerInserts = in.integer(QStringLiteral("short_answer_inserts"), 0);
    record->m_wordCloudInserts = in.integer(QStringLiteral("word_cloud_inserts"), 0);
    record->m_numericResponseInserts = in.integer(QStringLiteral("numeric_response_inserts"), 0);
    return in.ok() ? record : nullptr;
}
