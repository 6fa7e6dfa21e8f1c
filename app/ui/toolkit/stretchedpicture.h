#pragma once

#include <QImage>
#include <QWidget>

namespace toolkit {

/// A picture drawn stretched to fill the widget in both directions (aspect ratio not kept).
class StretchedPicture : public QWidget
{
    Q_OBJECT
public:
    explicit StretchedPicture(QImage image, QWidget *parent = nullptr);
    [[nodiscard]] const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

} // namespace toolkit
