/*
 * Defines the constants as inline variables, so every source file that includes them shares one
 * object for each.
 */
#pragma once

#include <QString>

// Values the deliverables share: the alert title, editing limits, crash-report tag
// keys and the maker's contact details.
inline const QString kAppName = QStringLiteral("Brevano");

// Both ends are whole numbers, while the score range below is held in doubles.
inline constexpr int kCountdownTimeMinimum = 1;
inline constexpr int kCountdownTimeMaximum = 999;
inline constexpr double kScoreMinimum = 0.0;
inline constexpr double kScoreMaximum = 10000.0;

inline const QString kCrashReportingTagCourse = QStringLiteral("Course");
// A value, not a key: OLMobileResponsesContainerViewController stores it under
// kCrashReportingTagCourse once a session ended without a polled question.
inline const QString kCrashReportingTagValueNoCourse = QStringLiteral("none");
inline const QString kCrashReportingTagLanguage = QStringLiteral("language");
inline const QString kCrashReportingTagRegion = QStringLiteral("osterlin.region");
inline const QString kCrashReportingTagPowerPointVersion = QStringLiteral("powerpoint.version");

inline const QString kOsterlinSupportPhoneNumber = QStringLiteral("+1 800 555 0142");
inline const QString kOsterlinSupportEmail = QStringLiteral("support@osterlin.com");
inline const QString kOsterlinFeedbackEmail = QStringLiteral("feedback@osterlin.com");
inline const QString kOsterlinURL = QStringLiteral("https://www.osterlin.com");
