// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "loadingsequence.h"

#include "appstate.h"
#include "chartstore.h"
#include "clock.h"
#include "global.h"
#include "httpclient.h"
#include "imageex.h"
#include "meteopage.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPromise>
#include <QUrl>

namespace nubeska {

namespace {

/// A run whose owner has gone before its answer came.
class OwnerGone : public std::runtime_error
{
public:
    OwnerGone()
        : std::runtime_error("The run's owner is gone")
    {
    }
};

/// A page that came back but cannot be read as text.
class PageDecodeError : public std::runtime_error
{
public:
    PageDecodeError()
        : std::runtime_error("The page is not text in the charset it names")
    {
    }
};

void logFailedRequest(const HttpError &error)
{
    debugPrintEx(QStringLiteral("<!> Error during HTTP request: ") + error.message());
}

} // namespace

/// One run: the requests it has under way and the outcome its caller holds.
struct LoadingSequence::Run
{
    RequestGroup requests;
    QPromise<DisplayPicture> outcome;
    /// What the chart URL was filled with: the chart's grid point and run.
    QString row;
    QString col;
    QString runStamp;

    [[nodiscard]] bool cancelled() const { return requests.isCancelled() || outcome.isCanceled(); }
};

LoadingSequence::LoadingSequence(ImageEx &container, qint64 &lastLoadMillis,
                                 QString forecastBaseUrl)
    : m_container(container)
    , m_lastLoadMillis(lastLoadMillis)
    , m_forecastBaseUrl(std::move(forecastBaseUrl))
{
}

LoadingSequence::~LoadingSequence()
{
    m_lifetime.reset(); // what runs on from here sees the owner gone
    for (const std::weak_ptr<Run> &weak : m_runs) {
        if (const std::shared_ptr<Run> run = weak.lock())
            run->requests.cancel();
    }
}

QString LoadingSequence::pageURL() const
{
    return meteopage::fillTemplate(meteopage::pageUrlTemplate(m_forecastBaseUrl),
                                   {{}, cityRow, cityCol, cacheBuster}, false);
}

QString LoadingSequence::makeURL() const
{
    return chartURL().value_or(QString());
}

std::optional<QString> LoadingSequence::chartURL() const
{
    cacheBuster = meteopage::cacheBusterFor(Clock::nowMillis());
    return meteopage::fillTemplateWithin(mgramUrlTemplate,
                                         {forecastRunDate, cityRow, cityCol, cacheBuster}, true);
}

QFuture<DisplayPicture> LoadingSequence::getPage()
{
    auto run = std::make_shared<Run>();
    run->outcome.start();
    QFuture<DisplayPicture> outcome = run->outcome.future();
    std::erase_if(m_runs, [](const std::weak_ptr<Run> &weak) { return weak.expired(); });
    m_runs.push_back(run);

    // A cancel of the outcome aborts what the run still has in flight. The watcher goes with the
    // outcome's end, or with the application.
    auto *watcher = new QFutureWatcher<DisplayPicture>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcherBase::canceled, watcher,
                     [requests = run->requests] { requests.cancel(); });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(outcome);

    const QString pageUrl = pageURL();
    debugPrintEx(QStringLiteral("-> getPage(mainpage):  ") + pageUrl);

    const auto goOn = [run, alive = std::weak_ptr(m_lifetime)] {
        if (alive.expired())
            throw OwnerGone();
        if (run->cancelled())
            throw RequestCancelled();
    };

    // A run that has been cancelled reports nothing, not even a failure that crossed the cancel.
    httpGet(QUrl(pageUrl), run->requests)
        .onFailed([run](const HttpError &error) -> HttpResponse {
            if (!run->cancelled())
                logFailedRequest(error);
            throw;
        })
        .then([this, run, goOn](const HttpResponse &page) -> QFuture<bool> {
            goOn();
            // Another status shows what the container already holds, as it is.
            if (page.statusCode != 200)
                return QtFuture::makeReadyFuture(false);

            const std::optional<QString> text = decodeBodyText(page);
            if (!text)
                throw PageDecodeError();
            forecastRunDate = meteopage::runStamp(*text);

            const std::optional<QString> chartUrl = chartURL();
            if (!chartUrl) {
                // Nothing that long is made, requested or written to the log.
                const HttpError tooLong(
                    QStringLiteral("The chart address would be longer than %1 characters")
                        .arg(meteopage::maxUrlLength));
                logFailedRequest(tooLong);
                throw tooLong;
            }
            run->row = cityRow;
            run->col = cityCol;
            run->runStamp = forecastRunDate;
            debugPrintEx(QStringLiteral("-> getImage(forecast):  ") + *chartUrl);
            return m_container.loadNetworkImage(*chartUrl, run->requests)
                .onFailed([run](const HttpError &error) -> bool {
                    if (!run->cancelled())
                        logFailedRequest(error);
                    throw;
                });
        })
        .unwrap()
        .then([this, goOn, run](bool chartDelivered) {
            goOn();
            return finishRun(chartDelivered, *run);
        })
        .then([run](const DisplayPicture &picture) {
            run->outcome.addResult(picture);
            run->outcome.finish();
        })
        .onFailed([run] {
            // Called inside the handler of the run's failure.
            run->outcome.setException(std::current_exception());
            run->outcome.finish();
        });
    return outcome;
}

void cancelRun(const QFuture<DisplayPicture> &run)
{
    if (!run.isFinished())
        QFuture<DisplayPicture>(run).cancel();
}

DisplayPicture LoadingSequence::finishRun(bool chartDelivered, const Run &run)
{
    // Without a fresh chart there is nothing to measure or crop: cropping the picture of an
    // earlier run again would cut another banner strip off it at every reload.
    if (chartDelivered) {
        const qint64 w = m_container.width();
        const qint64 h = m_container.height();
        debugPrintEx(QStringLiteral("-> Image size: %1x%2").arg(w).arg(h));
        imageWidth = w;
        imageHeight = h;
        m_lastLoadMillis = Clock::nowMillis();
        // Kept as it came, so that a change of the banner setting applies to it later.
        const auto grid = ChartStore::gridPoint(run.row, run.col);
        if (m_chartStore && grid && m_container.image) {
            // PNG bytes are written as they came; the write then holds no picture, which the
            // crop below would otherwise leave in memory beside its own until the write is done.
            const bool png =
                m_container.bytes && ImageEx::rasterFormat(*m_container.bytes) == "png";
            m_chartStore->putLater({grid->first, grid->second, run.runStamp, m_lastLoadMillis,
                                    png ? QImage() : *m_container.image,
                                    png ? *m_container.bytes : QByteArray()});
        }
        m_uncut = {};
        if (adsRemoved && m_container.image) {
            // Shares the pixels as they came; the crop makes its own.
            m_uncut = *m_container.image;
            m_uncutPlace = {run.row, run.col};
        }
        if (adsRemoved)
            m_container.imageCrop(w, h);
    }
    return m_container.imageAsPng();
}

std::optional<DisplayPicture> LoadingSequence::uncutChart() const
{
    if (m_uncut.isNull() || m_uncutPlace != std::pair(cityRow, cityCol))
        return std::nullopt;
    return DisplayPicture(m_uncut);
}

} // namespace nubeska
