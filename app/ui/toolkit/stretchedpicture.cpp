#include "stretchedpicture.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace toolkit {

namespace {

/// For each target pixel along one axis, the source pixels it is made of and their weights.
class AxisFilter
{
public:
    struct Tap
    {
        int index;
        float weight;
    };

    AxisFilter(int from, int to)
    {
        m_first.reserve(size_t(to) + 1);
        const double step = double(from) / double(to); // source pixels per target pixel
        for (int i = 0; i < to; ++i) {
            m_first.push_back(int(m_taps.size()));
            if (step <= 1.0) {
                // Enlarging: linear between the two nearest source pixel centres.
                const double centre = std::clamp((i + 0.5) * step - 0.5, 0.0, double(from - 1));
                const int left = int(centre);
                const auto fraction = float(centre - left);
                m_taps.push_back({left, 1.0f - fraction});
                if (fraction > 0.0f)
                    m_taps.push_back({std::min(left + 1, from - 1), fraction});
            } else {
                // Shrinking: the average of the source span the target pixel covers.
                const double begin = i * step;
                const double end = std::min((i + 1) * step, double(from));
                for (int s = int(begin); s < end; ++s) {
                    const double overlap = std::min(end, s + 1.0) - std::max(begin, double(s));
                    if (overlap > 0.0)
                        m_taps.push_back({s, float(overlap / (end - begin))});
                }
            }
        }
        m_first.push_back(int(m_taps.size()));
    }

    [[nodiscard]] const Tap *begin(int i) const { return m_taps.data() + m_first[size_t(i)]; }
    [[nodiscard]] const Tap *end(int i) const { return m_taps.data() + m_first[size_t(i) + 1]; }

private:
    std::vector<int> m_first;
    std::vector<Tap> m_taps;
};

/// `source` smoothly scaled to `size`, here on the calling thread. QImage::scaled() hands this to
/// a pool of worker threads it starts for it, which costs more than the scaling of a picture this
/// small, and their memory stays.
QImage stretch(const QImage &source, QSize size)
{
    const QImage src = source.format() == QImage::Format_RGB32 ||
                               source.format() == QImage::Format_ARGB32_Premultiplied
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(size, src.format());
    if (out.isNull() || src.isNull())
        return out;
    const AxisFilter columns(src.width(), size.width());
    const AxisFilter rows(src.height(), size.height());
    // One source-wide row at a time, blended from the source rows, then filtered across.
    std::vector<float> line(size_t(src.width()) * 4);
    for (int y = 0; y < size.height(); ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        for (const AxisFilter::Tap *tap = rows.begin(y); tap != rows.end(y); ++tap) {
            const auto *pixels = reinterpret_cast<const QRgb *>(src.constScanLine(tap->index));
            for (int x = 0; x < src.width(); ++x) {
                float *channels = &line[size_t(x) * 4];
                channels[0] += tap->weight * float(qAlpha(pixels[x]));
                channels[1] += tap->weight * float(qRed(pixels[x]));
                channels[2] += tap->weight * float(qGreen(pixels[x]));
                channels[3] += tap->weight * float(qBlue(pixels[x]));
            }
        }
        auto *target = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (const AxisFilter::Tap *tap = columns.begin(x); tap != columns.end(x); ++tap) {
                const float *channels = &line[size_t(tap->index) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += tap->weight * channels[c];
            }
            // The sums are weighted means of 0..255, so adding a half and cutting rounds them.
            const auto channel = [&sum](int c) { return std::min(int(sum[c] + 0.5f), 255); };
            target[x] = qRgba(channel(1), channel(2), channel(3), channel(0));
        }
    }
    return out;
}

} // namespace

StretchedPicture::StretchedPicture(QImage image, QWidget *parent)
    : QWidget(parent)
    , m_image(std::move(image))
{
}

void StretchedPicture::paintEvent(QPaintEvent *)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * dpr).toSize();
    if (m_scaled.size() != target) {
        m_scaled = stretch(m_image, target);
        m_scaled.setDevicePixelRatio(dpr);
    }
    QPainter painter(this);
    // Unzoomed, the painter only translates and this is a plain copy; a zoomed legend is drawn
    // through the zoom's scale, which stays smooth.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPoint(0, 0), m_scaled);
}

} // namespace toolkit
