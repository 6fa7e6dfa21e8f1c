// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "displaypicture.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace nubeska {

class ChartStore;
class ImageEx;

/// One road from the service page to a picture ready for display: page request, run stamp,
/// chart URL, chart download into the shared container, size record, optional banner crop.
/// Every run reads the current city and template at the moment it fills a URL; overlapping runs
/// all go on, and the last one to write wins.
class LoadingSequence
{
public:
    /// `container` and `lastLoadMillis` belong to the caller and must outlive every run.
    LoadingSequence(ImageEx &container, qint64 &lastLoadMillis, QString forecastBaseUrl);
    /// Cancels the runs still under way: they end as failures and touch nothing more.
    ~LoadingSequence();
    LoadingSequence(const LoadingSequence &) = delete;
    LoadingSequence &operator=(const LoadingSequence &) = delete;

    /// Starts a run. Fails when the page request gets no answer, when the page text cannot be
    /// decoded, when the chart download fails, and when no picture is left to show.
    ///
    /// Cancelling the returned future (QFuture::cancel) ends the run where it stands: its requests
    /// are aborted, and it writes and logs nothing more. Whoever replaces a run by a newer one
    /// cancels it, so the newer one does not wait behind requests whose outcome nobody reads.
    [[nodiscard]] QFuture<DisplayPicture> getPage();

    /// Refreshes `cacheBuster` from the clock and fills the chart URL template; empty when the
    /// filled address would be longer than meteopage::maxUrlLength.
    [[nodiscard]] QString makeURL() const;

    /// The page URL for the current city.
    [[nodiscard]] QString pageURL() const;

    /// From now on every chart a run delivers is kept in `store` (uncropped) for its grid point;
    /// null: none is kept. The store must outlive the sequence.
    void setChartStore(ChartStore *store) { m_chartStore = store; }

    /// The last chart a run delivered, as it came, when its banner was cut off and it is of the
    /// current city's grid point: what the banner brought back shows without a new download.
    [[nodiscard]] std::optional<DisplayPicture> uncutChart() const;

private:
    struct Run;

    /// makeURL(), nothing when the address would be too long.
    [[nodiscard]] std::optional<QString> chartURL() const;

    [[nodiscard]] DisplayPicture finishRun(bool chartDelivered, const Run &run);

    /// Runs outlive nothing they write to: continuations check this before touching the
    /// container or the caller's fields.
    std::shared_ptr<const char> m_lifetime = std::make_shared<const char>('\0');
    std::vector<std::weak_ptr<Run>> m_runs;
    ImageEx &m_container;
    qint64 &m_lastLoadMillis;
    QString m_forecastBaseUrl;
    ChartStore *m_chartStore = nullptr;
    /// Kept only while the banner is cut off: the chart before the cut, and its grid point.
    QImage m_uncut;
    std::pair<QString, QString> m_uncutPlace;
};

/// Cancels `run`, a future of LoadingSequence::getPage, unless it has already ended. (Qt 6.4
/// follows stale continuation data when a future that has ended, continuations and all, is
/// cancelled; an ended run has nothing left to stop anyway.)
void cancelRun(const QFuture<DisplayPicture> &run);

} // namespace nubeska
