/*
 * Starts a word from its text, count and correctness; its box stays zero.
 */
#include "BVCharts/WordCloud/OLWordCloudWord.h"

OLWordCloudWord::OLWordCloudWord(const QString &text, qint64 count, bool correct)
    : m_text(text), m_count(count), m_isCorrect(correct)
{}
