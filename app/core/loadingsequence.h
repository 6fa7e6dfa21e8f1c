#pragma once

#include "displaypicture.h"

#include <QFuture>
#include <QString>

#include <memory>

namespace nubeska {

class ImageEx;

/// One road from the service page to a picture ready for display: page request, run stamp,
/// chart URL, chart download into the shared container, size record, optional banner crop.
/// Every run reads the current city and template at the moment it fills a URL; runs are never
/// cancelled, and the last one to write wins.
class LoadingSequence
{
public:
    /// `container` and `lastLoadMillis` belong to the caller and must outlive every run.
    LoadingSequence(ImageEx &container, qint64 &lastLoadMillis, QString forecastBaseUrl);

    /// Starts a run. Fails when the page request gets no answer, when the page text cannot be
    /// decoded, when the chart download fails, and when no picture is left to show.
    [[nodiscard]] QFuture<DisplayPicture> getPage();

    /// Refreshes `cacheBuster` from the clock and fills the chart URL template.
    [[nodiscard]] QString makeURL() const;

    /// The page URL for the current city.
    [[nodiscard]] QString pageURL() const;

private:
    [[nodiscard]] DisplayPicture finishRun(bool chartDelivered) const;

    /// Runs outlive nothing they write to: continuations check this before touching the
    /// container or the caller's fields.
    std::shared_ptr<const char> m_lifetime = std::make_shared<const char>('\0');
    ImageEx &m_container;
    qint64 &m_lastLoadMillis;
    QString m_forecastBaseUrl;
};

} // namespace nubeska
