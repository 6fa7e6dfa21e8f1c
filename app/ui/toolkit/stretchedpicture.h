// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFuture>
#include <QImage>
#include <QWidget>

#include <functional>

namespace toolkit {

/// A picture drawn stretched to fill the widget in both directions (aspect ratio not kept).
/// The smoothly scaled picture is kept for the widget's current size, so a repaint at the same
/// size is a plain copy.
class StretchedPicture : public QWidget
{
    Q_OBJECT
public:
    explicit StretchedPicture(QImage image, QWidget *parent = nullptr);
    /// The picture that `read` gives, read whenever it is drawn at a new size and not kept in
    /// between: only its copy at the widget's size stays in memory.
    explicit StretchedPicture(std::function<QImage()> read, QWidget *parent = nullptr);
    /// The picture given; null for one read when drawn.
    [[nodiscard]] const QImage &image() const { return m_image; }
    /// The picture as last drawn: scaled to the widget's size in device pixels.
    [[nodiscard]] const QImage &scaledImage() const { return m_scaled; }
    /// Starts reading and scaling the picture for `size` on a worker thread, so that the first
    /// paint at that size only copies it (a window's first frame need not wait for it). A later
    /// call for another size drops this one.
    void prepare(QSize size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    std::function<QImage()> m_read;
    QImage m_scaled;
    QFuture<QImage> m_prepared;
    QSize m_preparedSize;
};

} // namespace toolkit
