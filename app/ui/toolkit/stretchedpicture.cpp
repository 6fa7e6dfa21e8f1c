#include "stretchedpicture.h"

#include <QPainter>

#include <algorithm>
#include <utility>
#include <vector>

namespace toolkit {

namespace {

/// Weights are fixed-point with 12 fraction bits; the weights of a target pixel add up to one.
constexpr int weightBits = 12;
constexpr quint32 one = 1u << weightBits;

/// For each target pixel along one axis, the source pixels it is made of and their weights.
class AxisFilter
{
public:
    struct Tap
    {
        int index;
        quint32 weight;
    };

    AxisFilter(int from, int to)
    {
        m_first.reserve(size_t(to) + 1);
        const double step = double(from) / double(to); // source pixels per target pixel
        std::vector<std::pair<int, double>> exact;
        for (int i = 0; i < to; ++i) {
            exact.clear();
            if (step <= 1.0) {
                // Enlarging: linear between the two nearest source pixel centres.
                const double centre = std::clamp((i + 0.5) * step - 0.5, 0.0, double(from - 1));
                const int left = int(centre);
                const double fraction = centre - left;
                exact.emplace_back(left, 1.0 - fraction);
                if (left + 1 < from)
                    exact.emplace_back(left + 1, fraction);
            } else {
                // Shrinking: the average of the source span the target pixel covers.
                const double begin = i * step;
                const double end = std::min((i + 1) * step, double(from));
                for (int s = int(begin); s < end; ++s) {
                    const double overlap = std::min(end, s + 1.0) - std::max(begin, double(s));
                    if (overlap > 0.0)
                        exact.emplace_back(s, overlap / (end - begin));
                }
            }
            addTaps(exact);
        }
        m_first.push_back(int(m_taps.size()));
    }

    [[nodiscard]] const Tap *begin(int i) const { return m_taps.data() + m_first[size_t(i)]; }
    [[nodiscard]] const Tap *end(int i) const { return m_taps.data() + m_first[size_t(i) + 1]; }

private:
    /// Rounds the weights to fixed point, the rounding error going to the heaviest tap.
    void addTaps(const std::vector<std::pair<int, double>> &exact)
    {
        const size_t first = m_taps.size();
        m_first.push_back(int(first));
        quint32 sum = 0;
        size_t heaviest = first;
        for (const auto &[index, weight] : exact) {
            const auto fixed = quint32(weight * one + 0.5);
            if (m_taps.size() == first || fixed > m_taps[heaviest].weight)
                heaviest = m_taps.size();
            m_taps.push_back({index, fixed});
            sum += fixed;
        }
        m_taps[heaviest].weight += one - sum;
    }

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
    // One source-wide row at a time, blended from the source rows, then filtered across. The
    // channels of a row hold at most 255 << 12, and a target channel at most 255 << 24.
    const auto width = size_t(src.width());
    std::vector<quint32> line(width * 4);
    for (int y = 0; y < size.height(); ++y) {
        std::fill(line.begin(), line.end(), 0u);
        for (const AxisFilter::Tap *tap = rows.begin(y); tap != rows.end(y); ++tap) {
            const auto *pixels = reinterpret_cast<const quint8 *>(src.constScanLine(tap->index));
            const quint32 weight = tap->weight;
            for (size_t i = 0; i < width * 4; ++i)
                line[i] += weight * pixels[i];
        }
        auto *target = reinterpret_cast<quint8 *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            quint32 sum[4] = {0, 0, 0, 0};
            for (const AxisFilter::Tap *tap = columns.begin(x); tap != columns.end(x); ++tap) {
                const quint32 *channels = &line[size_t(tap->index) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += tap->weight * channels[c];
            }
            for (int c = 0; c < 4; ++c)
                target[size_t(x) * 4 + size_t(c)] =
                    quint8((sum[c] + (1u << (2 * weightBits - 1))) >> (2 * weightBits));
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
