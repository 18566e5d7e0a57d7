#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

// One word of a cloud, made during one generation and dropped with it.
class OLWordCloudWord {
public:
    OLWordCloudWord(const QString &text, qint64 count, bool correct);
    virtual ~OLWordCloudWord() = default;
    OLWordCloudWord(const OLWordCloudWord &) = delete;
    OLWordCloudWord &operator=(const OLWordCloudWord &) = delete;

    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    qint64 count() const { return m_count; }
    void setCount(qint64 count) { m_count = count; }
    // The word's box in image points (y up); the zero rectangle until placed.
    const QRectF &bounds() const { return m_bounds; }
    void setBounds(const QRectF &bounds) { m_bounds = bounds; }
    const std::optional<QColor> &color() const { return m_color; }
    void setColor(const std::optional<QColor> &color) { m_color = color; }
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size) { m_fontSize = size; }
    bool isCorrect() const { return m_isCorrect; }
    void setIsCorrect(bool correct) { m_isCorrect = correct; }

    // Whether the layout gave the word a box (a word left out keeps the zero rectangle).
    bool isPlaced() const
    {
        return m_bounds.x() != 0.0 || m_bounds.y() != 0.0 || m_bounds.width() != 0.0 || m_bounds.height() != 0.0;
    }

private:
    QString m_text;
    qint64 m_count = 0;
    QRectF m_bounds;
    std::optional<QColor> m_color;
    double m_fontSize = 12.0;
    bool m_isCorrect = false;
};
