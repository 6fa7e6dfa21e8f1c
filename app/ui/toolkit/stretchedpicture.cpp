// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stretchedpicture.h"

#include <QPainter>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace toolkit {

namespace {

/// Weights are fixed-point fractions of 256; the weights of a target pixel add up to 256, so a
/// weighted sum of 8-bit channels stays within 16 bits and two channels share one 32-bit word.
constexpr quint32 one = 256;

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
            const auto fixed = quint32(std::lround(weight * one)); // weights are never negative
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

/// Two weighted sums of a pixel's channels: red and blue, alpha and green, each in 16 bits.
struct ChannelSums
{
    quint32 rb = 0;
    quint32 ag = 0;

    void add(QRgb pixel, quint32 weight)
    {
        rb += (pixel & 0x00ff00ffu) * weight;
        ag += ((pixel >> 8) & 0x00ff00ffu) * weight;
    }
    /// The pixel of the sums, rounded.
    [[nodiscard]] QRgb pixel() const
    {
        return (((rb + 0x00800080u) >> 8) & 0x00ff00ffu) | ((ag + 0x00800080u) & 0xff00ff00u);
    }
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
    // Each target row: a source-wide row blended from the source rows, then filtered across.
    const auto width = size_t(src.width());
    std::vector<ChannelSums> sums(width);
    std::vector<QRgb> line(width);
    for (int y = 0; y < size.height(); ++y) {
        std::fill(sums.begin(), sums.end(), ChannelSums{});
        for (const AxisFilter::Tap *tap = rows.begin(y); tap != rows.end(y); ++tap) {
            const auto *pixels = reinterpret_cast<const QRgb *>(src.constScanLine(tap->index));
            for (size_t x = 0; x < width; ++x)
                sums[x].add(pixels[x], tap->weight);
        }
        for (size_t x = 0; x < width; ++x)
            line[x] = sums[x].pixel();
        auto *target = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            ChannelSums sum;
            for (const AxisFilter::Tap *tap = columns.begin(x); tap != columns.end(x); ++tap)
                sum.add(line[size_t(tap->index)], tap->weight);
            target[x] = sum.pixel();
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

StretchedPicture::StretchedPicture(std::function<QImage()> read, QWidget *parent)
    : QWidget(parent)
    , m_read(std::move(read))
{
}

void StretchedPicture::prepare(QSize size)
{
    const QSize target = (QSizeF(size) * devicePixelRatioF()).toSize();
    if ((m_image.isNull() && !m_read) || target.isEmpty() || m_scaled.size() == target ||
        (m_prepared.isValid() && m_preparedSize == target))
        return;
    m_prepared.cancel();
    auto promise = std::make_shared<QPromise<QImage>>();
    promise->start();
    m_prepared = promise->future();
    m_preparedSize = target;
    // Copies only: the widget may be gone before the work is done.
    QThreadPool::globalInstance()->start([promise, read = m_read, image = m_image, target] {
        if (!promise->isCanceled())
            promise->addResult(stretch(read ? read() : image, target));
        promise->finish();
    });
}

void StretchedPicture::paintEvent(QPaintEvent *)
{
    if ((m_image.isNull() && !m_read) || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * dpr).toSize();
    if (m_scaled.size() != target) {
        if (m_prepared.isValid() && m_preparedSize == target) {
            m_prepared.waitForFinished();
            m_scaled = m_prepared.resultCount() > 0 ? m_prepared.result() : QImage();
            m_prepared = {};
        }
        if (m_scaled.size() != target)
            m_scaled = stretch(m_read ? m_read() : m_image, target);
        m_scaled.setDevicePixelRatio(dpr);
    }
    if (m_scaled.isNull())
        return;
    QPainter painter(this);
    // Unzoomed, the painter only translates and this is a plain copy; a zoomed legend is drawn
    // through the zoom's scale, which stays smooth.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPoint(0, 0), m_scaled);
}

} // namespace toolkit
