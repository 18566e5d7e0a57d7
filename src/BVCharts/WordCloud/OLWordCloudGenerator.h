#pragma once

#include "BVCharts/WordCloud/OLWordCloudLayout.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class OLQuestion;
class OLResults;

// Turns the rows of a short-answer or word-cloud question into a word cloud:
// every distinct answer text once, in "Tahoma" at a size that grows with its
// count, placed on a spiral around the centre of a transparent picture.
//
// A generation runs on the calling thread and draws only into its own image;
// the properties may be read and written from any thread.
class OLWordCloudGenerator {
public:
    // The stop words come from the bundle resource "WordCloudStopWords".
    OLWordCloudGenerator();
    virtual ~OLWordCloudGenerator() = default;
    OLWordCloudGenerator(const OLWordCloudGenerator &) = delete;
    OLWordCloudGenerator &operator=(const OLWordCloudGenerator &) = delete;

    static std::shared_ptr<OLWordCloudGenerator> sharedGenerator();
    static void setSharedGenerator(const std::shared_ptr<OLWordCloudGenerator> &generator);

    virtual QList<QColor> schemeChartColors() const;
    virtual void setSchemeChartColors(const QList<QColor> &colors);
    // Answer texts that never enter a cloud, compared with the lower-cased text.
    virtual QStringList stopWords() const;
    virtual void setStopWords(const QStringList &words);

    // An image of the requested size (null for a size that has no area), with
    // nothing drawn when no word is left.
    virtual QImage generateWordCloud(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &question,
                                     const QSizeF &size);

    // The words of the results by text: stop words dropped, long names cut, a
    // repeated text keeping the later row.
    OLWordCloudLayout::WordMap wordMap(const std::shared_ptr<OLResults> &results) const;

    // Names longer than this many user-perceived characters are cut.
    static constexpr int kMaxWordLength = 40;
    // The name as drawn: at most kMaxWordLength characters, longer ones cut to
    // 38 followed by "...".
    static QString truncatedWord(const QString &name);
    // The stop words of a resource text: one per line, empty lines included.
    static QStringList stopWordsFromText(const QString &text);
    // The resource's text, from the main bundle or else the copy built into the
    // library; empty when neither can be read.
    static QString stopWordResourceText();

private:
    QImage generateWordCloud(const OLWordCloudLayout::WordMap &words, const std::shared_ptr<OLQuestion> &question,
                             const QSizeF &size) const;

    mutable std::mutex m_mutex; // guards the two properties
    QList<QColor> m_schemeChartColors;
    QStringList m_stopWords;
    QSet<QString> m_stopWordSet; // canonical forms of m_stopWords
};
