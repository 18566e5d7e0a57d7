/*
 * Paints a widget straight into an image, with no screen capture involved, saves it for viewing
 * and returns it.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

// Renders a whole window into build/tests/output/windows/<name>.png, as it is shown.
inline QImage renderWindow(QWidget *window, const QString &name)
{
    const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR "/windows");
    QDir().mkpath(folder);
    QImage image(window->size(), QImage::Format_ARGB32);
    // A new QImage has uninitialized pixels, so unpainted areas would otherwise show noise.
    image.fill(Qt::transparent);
    window->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png")))) << name.toStdString();
    return image;
}
